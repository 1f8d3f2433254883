#include "textposition.h"

TextPosition::LineColumn TextPosition::at(std::size_t offset)
{
    if (offset > m_text.size())
        offset = m_text.size();
    if (offset < m_pos) { // asked out of order: count again from the start
        m_pos = 0;
        m_line = 1;
        m_column = 1;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_text.data());
    for (; m_pos < offset; ++m_pos) {
        const unsigned char c = bytes[m_pos];
        if (c == '\n') {
            // The LF of a CR LF ends the line the CR already ended.
            if (!(m_pos > 0 && bytes[m_pos - 1] == '\r'))
                ++m_line;
            m_column = 1;
        } else if (c == '\r') {
            ++m_line;
            m_column = 1;
        } else if ((c & 0xC0) != 0x80) { // not a UTF-8 continuation byte
            ++m_column;
        }
    }
    return {m_line, m_column};
}
