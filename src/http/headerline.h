#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Rules for single lines of an answer's header. A line is given as received,
// with or without its line end (LF or CR LF).

// The line without its line end.
QByteArrayView withoutLineEnd(QByteArrayView line);

// True for the empty line that ends a header: LF alone or CR LF.
bool isHeaderEnd(QByteArrayView line);

// The status code of a status line: the whole number in its second
// space-separated field, 0 when there is none.
int statusCodeOf(QByteArrayView line);

// The value of a header line whose first word (up to the first space),
// upper-cased, equals keyword (such as "LOCATION:"): the rest of the line
// after that word and one space, without the line end, in the server's case.
// nullopt for any other line.
std::optional<QByteArray> headerValue(QByteArrayView line, QByteArrayView keyword);

// An answer with this status code is followed when it names a Location.
bool isRedirectStatus(int statusCode);
