#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The whole HTTP/1.0 request for one method, path and host: the request line,
// a Host line without the port (none for an empty host), the two Accept lines,
// the Cookie line when a cookie is given, the Content-type line and the empty
// line, each ended by CR LF, and nothing else. CR, LF and NUL in the path are
// percent-encoded so that a URL can never add lines of its own.
// extraLines (whole lines, each ended by CR LF) go just before the empty line;
// the window never gives any, so its requests stay exactly as above.
QByteArray requestBytes(QByteArrayView method, QByteArrayView path, QByteArrayView host,
                        const std::optional<QByteArray> &cookie, QByteArrayView extraLines = {});

// The path as it goes on the wire: CR, LF and NUL as %0D, %0A and %00, every
// other byte unchanged.
QByteArray wirePath(QByteArrayView path);
