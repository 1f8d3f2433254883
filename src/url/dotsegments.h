#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

// The one rule of "." and ".." segments (RFC 3986 section 5.2.4), for the
// whole path of a URL being normalised and for the fast ways of resolving a
// plain relative link (a local document's, a crawled page's) alike.

// Writes `folder` and then `path` into `out`, with the "." and ".." segments
// of `path` removed: for a folder that ends with '/', what a reference of
// that path resolves to against a base in that folder (section 5.2.2's
// merge, then section 5.2.4). A ".." never removes any of the first `floor`
// characters of `folder`, which end just after a '/' (or are none): a ".."
// above a URL's root stays at its root, as resolution does. `folder` itself
// is taken as it is, its own dot segments kept. Written in place into the
// memory `out` keeps: nothing is allocated once it has grown to the longest
// result, as the resolution of millions of links needs.
void writeWithoutDotSegments(QString &out, QStringView folder, qsizetype floor, std::string_view path);
void writeWithoutDotSegments(QString &out, QStringView folder, qsizetype floor, QStringView path);

// Whether a path holds a "." or ".." segment, which resolution would remove.
bool hasDotSegments(QStringView path);

// RFC 3986 section 5.2.4 on an encoded path, absolute or not: "/a/./b/../c"
// gives "/a/c", "mid/content=5/../6" gives "mid/6".
QString removeDotSegments(QStringView path);
