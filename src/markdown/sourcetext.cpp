#include "markdown/sourcetext.h"

#include <algorithm>

SourceText::SourceText(std::string_view text)
    : m_text(text)
{
    m_starts.push_back(0);
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char c = text[p];
        if (c != '\n' && c != '\r')
            continue;
        m_ends.push_back(p);
        if (c == '\r' && p + 1 < text.size() && text[p + 1] == '\n')
            ++p;
        m_starts.push_back(p + 1);
    }
    m_ends.push_back(text.size());
}

std::optional<std::size_t> SourceText::offsetOf(int line, int column) const
{
    if (line < 1 || line > lineCount() || column < 1)
        return std::nullopt;
    const std::size_t offset = lineStart(line) + std::size_t(column - 1);
    if (offset > lineEnd(line))
        return std::nullopt;
    return offset;
}

SourceText::Position SourceText::positionOf(std::size_t offset) const
{
    offset = std::min(offset, m_text.size());
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    const int line = int(next - m_starts.begin());
    std::size_t from = lineStart(line);
    int column = 1;
    if (m_last.line == line && m_lastOffset <= offset) {
        from = m_lastOffset;
        column = m_last.column;
    }
    // Count code points: every byte but UTF-8 continuation bytes starts one.
    for (std::size_t p = from; p < offset; ++p)
        if ((static_cast<unsigned char>(m_text[p]) & 0xC0) != 0x80)
            ++column;
    m_lastOffset = offset;
    m_last = {line, column};
    return m_last;
}
