#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The path matching of robots.txt rules (RFC 9309 section 2.2.2), on bytes.
// Both sides are brought to one percent-encoding before they meet: escapes of
// unreserved characters decoded, other escapes in upper-case hex, bytes
// outside printable ASCII escaped.

// A rule's pattern in that form; "*" stays a wildcard, and "$" stays the end
// anchor when it is the last byte (elsewhere it is a literal "$").
QByteArray canonicalRobotsPattern(QByteArrayView pattern);

// A URL's path and query ("/a/b?c") in that form; a literal "*" or "$" in it
// becomes %2A or %24, so only a pattern's escaped form matches it.
QByteArray canonicalRobotsTarget(QByteArrayView pathAndQuery);

// Whether a canonical pattern matches the start of a canonical target
// (or all of it, when the pattern ends in "$"). Worst case pattern length
// times target length steps, no recursion.
bool robotsPatternMatches(QByteArrayView pattern, QByteArrayView target);
