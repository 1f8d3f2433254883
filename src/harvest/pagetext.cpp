#include "pagetext.h"

#include "filebytes.h"
#include "linebreakfinder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline bool isLoneBreak(const char *data, qsizetype size, qsizetype i)
{
    if (data[i] == '\r')
        return i + 1 == size || data[i + 1] != '\n';
    if (data[i] == '\n')
        return i == 0 || data[i - 1] != '\r';
    return false;
}

// The number of breaks that are a CR without an LF after it or an LF without
// a CR before it. One pass, sixteen bytes at a time where the processor
// allows, since a page is mostly text between short lines.
qsizetype countLoneBreaks(const char *data, qsizetype size)
{
    qsizetype count = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    if (size > 0)
        count += isLoneBreak(data, size, i++);
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    // Each pass looks at positions i to i+15 and the bytes on either side.
    for (; i + 17 <= size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i - 1));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + 1));
        const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(here, cr));
        const __m128i loneLf = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(here, lf));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(loneCr, loneLf)));
        if (mask)
            count += __builtin_popcount(mask);
    }
#endif
    for (; i < size; ++i)
        count += isLoneBreak(data, size, i);
    return count;
}

} // namespace

QByteArray pageTextFromBytes(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();

    // Most pages need either nothing or one exactly-sized copy.
    const qsizetype lone = countLoneBreaks(data, size);
    if (lone == 0)
        return bytes;

    QByteArray text(size + lone, Qt::Uninitialized);
    char *out = text.data();
    const LineBreakFinder breaks(data, size);
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype length = 0;
        const qsizetype at = breaks.next(pos, length);
        std::memcpy(out, data + pos, size_t(at - pos));
        out += at - pos;
        if (length == 0)
            break;
        *out++ = '\r';
        *out++ = '\n';
        pos = at + length;
    }
    return text;
}

QByteArray loadPageText(const QString &path)
{
    return pageTextFromBytes(readFileBytes(path));
}
