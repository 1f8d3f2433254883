#pragma once

#include <cstddef>
#include <string_view>

// Line and column of byte offsets in a text, both counted from 1; the
// column in characters (UTF-8 code points; any other byte counts as one).
// CR LF, lone CR and LF each end a line. Asked in increasing order of
// offset, it reads the text once however many offsets are asked.
class TextPosition
{
public:
    struct LineColumn
    {
        int line = 1;
        int column = 1;
        bool operator==(const LineColumn &) const = default;
    };

    explicit TextPosition(std::string_view text) : m_text(text) {}

    LineColumn at(std::size_t offset);

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_column = 1;
};
