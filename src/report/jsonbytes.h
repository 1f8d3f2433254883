#pragma once

#include "core/checkresult.h"

#include <QByteArray>
#include <QStringView>

// How json and jsonl write a result, straight into their output: the very
// bytes QJsonDocument gives for jsonResult() (keys sorted, its escapes, its
// indentation), without the tree of values it builds for each result and
// the copies of it, which made those formats trail the crawl. A test holds
// these bytes to QJsonDocument's over many hostile results.

// A JSON string as QJsonDocument writes it, in its quotes: the quote and
// the backslash escaped, \b \f \n \r \t and \u00XX for the other control
// characters, a lone surrogate as \uXXXX, everything else as UTF-8.
void appendJsonString(QByteArray &out, QStringView text);

// "2027-01-02T10:00:00Z" for a result failing since then; empty for one
// that is not (CheckResult::failingSince).
QString jsonFailingSince(const CheckResult &result);

// The result's fields, "category" to "warnings", as an indented document
// nested `depth` levels deep writes them: from the first key's indentation
// to the last value, with no braces. depth < 0: compact.
void appendJsonResultFields(QByteArray &out, const CheckResult &result, int depth);
