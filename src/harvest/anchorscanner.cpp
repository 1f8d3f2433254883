#include "anchorscanner.h"

#include "anchorlinkscanner.h"
#include "compactbytelist.h"
#include "pagetext.h"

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

AnchorLinkScanner::AnchorLinkScanner(CompactByteList &links, Breaks breaks)
    : m_links(links), m_breaks(breaks)
{
}

qsizetype AnchorLinkScanner::scan(const char *data, qsizetype size, bool final)
{
    const char *const end = data + size;
    const char *p = data;
    while (p < end) {
        if (m_state == State::Seeking) {
            const char *open = findAnchorPattern(p, end);
            if (!open) {
                // The last six bytes may begin a pattern the next piece ends.
                if (final)
                    return size;
                return qMax(p, end - (PatternLength - 1)) - data;
            }
            // The pattern holds no double quote: the wait starts after it.
            p = open + PatternLength;
            m_state = State::AwaitingQuote;
        } else if (m_state == State::AwaitingQuote) {
            // Everything up to the next double quote is passed over, further
            // anchors included.
            const char *quote = find(p, end, '"');
            if (!quote)
                break;
            p = quote + 1;
            m_state = State::Collecting;
        } else {
            const char *close = find(p, end, '"');
            m_links.appendBytes(QByteArrayView(p, (close ? close : end) - p));
            if (!close)
                break;
            finishLink();
            p = close + 1;
            m_state = State::Seeking;
        }
    }
    if (final && m_state == State::Collecting)
        m_links.dropPending();
    if (final)
        m_state = State::Seeking;
    return size;
}

void AnchorLinkScanner::finishLink()
{
    if (m_breaks == Breaks::AsPageText) {
        // Breaks are rare in a link: most links are left as they are.
        const qsizetype start = m_links.pendingStart();
        QByteArray &buffer = m_links.bufferForAppend();
        const QByteArrayView link = QByteArrayView(buffer).sliced(start);
        if (link.contains('\r') || link.contains('\n')) {
            const QByteArray text = pageTextFromBytes(link.toByteArray());
            buffer.truncate(start);
            buffer.append(text);
        }
    }
    m_links.finishEntry();
}

QList<QByteArray> ScanAnchorLinks(QByteArrayView page)
{
    CompactByteList links;
    AnchorLinkScanner(links, AnchorLinkScanner::Breaks::AsTheyStand)
        .scan(page.data(), page.size(), true);
    return links.toList();
}
