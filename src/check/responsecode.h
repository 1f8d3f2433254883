#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The three-character response code of a header text whose line breaks are
// CR LF: "ERR" when the first line is empty, "???" when it begins with '<',
// otherwise characters 10 to 12 (1-based) of the whole text, unchecked.
// A text shorter than 12 characters gives the characters of those positions
// that exist (from 0 to 2 of them), which match no classification entry.
QByteArray readResponseCode(QByteArrayView headerText);
