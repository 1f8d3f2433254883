#pragma once

#include <QByteArray>
#include <QStringView>

// JSON written as text, straight into the bytes of a report, for the
// formats that hold many thousand objects (sarif, codeclimate): built as
// QJsonObjects and then serialized, each key and value of each object is an
// allocation of its own, and a log of 25,000 results costs millions.

// Appends `text` as a JSON string (RFC 8259): in quotes, with the quote,
// the backslash and every control character escaped, the rest as UTF-8.
void appendJsonString(QByteArray &out, QStringView text);
