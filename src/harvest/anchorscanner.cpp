#include "anchorscanner.h"

#include <cstring>

namespace {

constexpr qsizetype PatternLength = 7;

// Upper-casing touches only a-z, so setting bit 0x20 folds exactly the two
// ASCII cases of a letter together and maps no other byte onto a letter.
inline bool isLetter(char c, char lower)
{
    return (c | 0x20) == lower;
}

// `p` points at a '<'; a pattern cut off by the end does not match.
inline bool matchesAnchorPattern(const char *p, const char *end)
{
    return end - p >= PatternLength && isLetter(p[1], 'a') && p[2] == ' ' && isLetter(p[3], 'h')
        && isLetter(p[4], 'r') && isLetter(p[5], 'e') && isLetter(p[6], 'f');
}

inline const char *find(const char *from, const char *end, char c)
{
    return static_cast<const char *>(std::memchr(from, c, size_t(end - from)));
}

} // namespace

QList<QByteArray> ScanAnchorLinks(QByteArrayView page)
{
    QList<QByteArray> links;
    const char *const end = page.data() + page.size();
    const char *p = page.data();
    while (p < end) {
        // Seeking: only a '<' can start the pattern.
        const char *open = find(p, end, '<');
        if (!open)
            break;
        if (!matchesAnchorPattern(open, end)) {
            p = open + 1;
            continue;
        }
        // Awaiting the quote: everything up to the next double quote is passed
        // over, further anchors included. The pattern holds no double quote,
        // so the search may start after it.
        const char *quote = find(open + PatternLength, end, '"');
        if (!quote)
            break;
        // Collecting: the value runs to the next double quote; a value the
        // text ends inside is dropped.
        const char *close = find(quote + 1, end, '"');
        if (!close)
            break;
        links.append(QByteArray(quote + 1, close - quote - 1));
        p = close + 1;
    }
    return links;
}
