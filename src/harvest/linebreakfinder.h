#pragma once

#include <QtGlobal>

#include <cstring>

// Finds the line breaks of a byte range in order: CR LF, a lone CR and a lone
// LF each count as one break. Each byte is searched once (memchr for CR and
// for LF, each result kept until passed), so a whole walk is linear.
class LineBreakFinder
{
public:
    LineBreakFinder(const char *data, qsizetype size)
        : m_data(data), m_size(size)
    {
    }

    // The position of the first break at or after `from`, or size() when none
    // is left; `length` receives 2 for CR LF, else 1 (0 when none is left).
    qsizetype next(qsizetype from, qsizetype &length)
    {
        if (m_nextCr < from)
            m_nextCr = find('\r', from);
        if (m_nextLf < from)
            m_nextLf = find('\n', from);
        const qsizetype at = qMin(m_nextCr, m_nextLf);
        if (at == m_size)
            length = 0;
        else if (at == m_nextCr && at + 1 == m_nextLf && m_nextLf < m_size)
            length = 2;
        else
            length = 1;
        return at;
    }

    qsizetype size() const { return m_size; }

private:
    qsizetype find(char c, qsizetype from) const
    {
        if (from >= m_size)
            return m_size;
        const void *hit = std::memchr(m_data + from, c, size_t(m_size - from));
        return hit ? static_cast<const char *>(hit) - m_data : m_size;
    }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_nextCr = -1;
    qsizetype m_nextLf = -1;
};
