#include "anchorscanner.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first position from `p` on where the anchor pattern matches, or null.
// Most '<' in a page start other tags, so rather than stopping at each one,
// sixteen positions at a time are tested for '<', A and the space together;
// only those candidates get the full test.
const char *findAnchorPattern(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i less = _mm_set1_epi8('<');
    const __m128i letterA = _mm_set1_epi8('a');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i caseBit = _mm_set1_epi8(0x20);
    // Each pass reads 18 bytes: positions p to p+15 and the two after them.
    while (end - p >= 18) {
        const __m128i at0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i at1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
        const __m128i at2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2));
        const __m128i hits = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(at0, less), _mm_cmpeq_epi8(_mm_or_si128(at1, caseBit), letterA)),
            _mm_cmpeq_epi8(at2, space));
        unsigned mask = unsigned(_mm_movemask_epi8(hits));
        while (mask) {
            const char *candidate = p + __builtin_ctz(mask);
            if (matchesAnchorPattern(candidate, end))
                return candidate;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '<' && matchesAnchorPattern(p, end))
            return p;
    }
    return nullptr;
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
        // Seeking.
        const char *open = findAnchorPattern(p, end);
        if (!open)
            break;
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
