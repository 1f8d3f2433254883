#include "html/textposition.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t Highs = 0x8080808080808080ull;

// Whether any byte of the word equals `byte`.
bool hasByte(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t x = word ^ (Ones * byte);
    return ((x - Ones) & ~x & Highs) != 0;
}

// How many bytes of the word are UTF-8 continuation bytes (10xxxxxx): the
// top bits of those bytes summed by one multiplication into the top byte.
int continuationBytes(std::uint64_t word)
{
    const std::uint64_t tops = (word & ~(word << 1) & Highs) >> 7;
    return int((tops * Ones) >> 56);
}

} // namespace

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
    while (m_pos < offset) {
        // Eight bytes at a time while they hold no line break.
        if (offset - m_pos >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + m_pos, 8);
            if (!hasByte(word, '\n') && !hasByte(word, '\r')) {
                m_column += 8 - continuationBytes(word);
                m_pos += 8;
                continue;
            }
        }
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
        ++m_pos;
    }
    return {m_line, m_column};
}
