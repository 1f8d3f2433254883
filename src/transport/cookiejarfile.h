#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

// Netscape's cookie file format, as curl reads and writes it: one cookie a
// line, seven fields split by tabs; "#" starts a comment, except the prefix
// "#HttpOnly_" that marks an HttpOnly cookie's domain.

// The most of a cookie file that is read, and the longest line kept.
inline constexpr qsizetype MaxCookieFileBytes = 16 * 1024 * 1024;
inline constexpr qsizetype MaxCookieLineBytes = 16 * 1024;

// The cookie lines of a file's text: comments, blank lines, lines without a
// tab and over-long lines are left out; CR LF and LF both end a line.
QByteArrayList cookieFileLines(QByteArrayView text);

// A whole cookie file holding the given lines.
QByteArray cookieFileText(const QByteArrayList &lines);
