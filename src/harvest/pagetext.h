#pragma once

#include <QByteArray>
#include <QString>

// The page text of raw page bytes: every line break (CR LF, a lone CR, a lone
// LF) becomes CR LF; all other bytes, NUL included, stay as they are.
// Bytes whose breaks are already CR LF come back shared, not copied.
QByteArray pageTextFromBytes(const QByteArray &bytes);

// The page text of a page file, read whole as 8-bit bytes (an RTF file too:
// its markup is text like any other). Throws "Cannot open file <path>" (the
// path as given) or "Failed to Load Stream" as readFileBytes does.
QByteArray loadPageText(const QString &path);
