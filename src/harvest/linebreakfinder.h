#pragma once

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finds the line breaks of a byte range in order: CR LF, a lone CR and a lone
// LF each count as one break. Each byte is looked at once, sixteen at a time
// where the processor allows, so a whole walk is linear and cheap even when
// lines are short.
class LineBreakFinder
{
public:
    LineBreakFinder(const char *data, qsizetype size)
        : m_data(data), m_size(size)
    {
    }

    // The position of the first break at or after `from`, or size() when none
    // is left; `length` receives 2 for CR LF, else 1 (0 when none is left).
    qsizetype next(qsizetype from, qsizetype &length) const
    {
        const char *const end = m_data + m_size;
        const char *p = findCrOrLf(m_data + from, end);
        if (p == end)
            length = 0;
        else if (*p == '\r' && p + 1 < end && p[1] == '\n')
            length = 2;
        else
            length = 1;
        return p - m_data;
    }

    qsizetype size() const { return m_size; }

private:
    static const char *findCrOrLf(const char *p, const char *end)
    {
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
            if (mask)
                return p + __builtin_ctz(unsigned(mask));
            p += 16;
        }
#endif
        while (p < end && *p != '\r' && *p != '\n')
            ++p;
        return p;
    }

    const char *m_data;
    qsizetype m_size;
};
