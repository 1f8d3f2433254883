#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

// The form in which the crawl compares URLs: two links to the same resource
// normalise to the same text.
//   scheme and host in lower case (a non-ASCII host in its ACE form),
//   the scheme's default port dropped, "." and ".." segments resolved
//   (RFC 3986 section 5.2.4), the fragment dropped, an empty path with a host
//   made "/", percent-escapes of unreserved characters decoded and the others
//   in upper-case hex (RFC 3986 section 6.2.2).
// The password is dropped too, so the key never carries a secret into a
// cache file or a report. An invalid URL gives an empty string.
QString normaliseUrl(const QUrl &url);

// The same, for a URL as text (read tolerantly, as a browser would).
QString normaliseUrl(QStringView text);
