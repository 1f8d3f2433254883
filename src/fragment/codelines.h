#pragma once

#include <cstdint>
#include <string_view>

// The lines of a file of code as GitHub numbers them ("#L10"), counted a
// piece at a time, so that a file of any size is held one buffer at a time:
// each '\n' ends a line, and text after the last one is a line too.
class LineCounter
{
public:
    void add(std::string_view bytes);
    std::uint64_t lineCount() const { return m_breaks + (m_openLine ? 1 : 0); }

private:
    std::uint64_t m_breaks = 0;
    bool m_openLine = false; // bytes after the last '\n'
};

// Whether a file is binary by its start, as git and GitHub tell: a NUL byte
// among the first 8000. GitHub shows no lines of such a file.
bool looksBinary(std::string_view start);

// How many of a file's first bytes looksBinary() needs.
inline constexpr std::size_t BinaryCheckBytes = 8000;

// Whether a fragment's name is written as lines of code are named ("L10",
// "L10-L20"), whatever lines a file has: such a name on a link to a file of
// code is judged by its lines (namesLines()).
bool hasLinesForm(std::string_view name);
