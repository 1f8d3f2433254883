#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// A document's text cut into lines the way CommonMark counts them: LF, CR and
// CRLF each end a line. Converts a parser's (line, byte column) to an offset,
// and an offset to the (line, character column) a user sees; both counted
// from 1, characters being UTF-8 code points. The text must outlive it.
class SourceText
{
public:
    explicit SourceText(std::string_view text);

    std::string_view text() const { return m_text; }
    int lineCount() const { return int(m_starts.size()); }

    // Offset of the line's first byte; line in 1..lineCount().
    std::size_t lineStart(int line) const { return m_starts[std::size_t(line - 1)]; }
    // Offset just past the line's last byte, before its line ending.
    std::size_t lineEnd(int line) const { return m_ends[std::size_t(line - 1)]; }

    // The offset of byte column `column` of `line`, or nothing when that is
    // not inside the line (the column just past its end counts as inside).
    std::optional<std::size_t> offsetOf(int line, int column) const;

    struct Position
    {
        int line = 0;
        int column = 0;
    };
    // Where the byte at `offset` (at most the text's size) is. Asked in
    // increasing order of offsets, the whole text is counted once.
    Position positionOf(std::size_t offset) const;

private:
    std::string_view m_text;
    std::vector<std::size_t> m_starts;
    std::vector<std::size_t> m_ends;
    // The last answer, from which the next one on the same line counts on.
    mutable std::size_t m_lastOffset = 0;
    mutable Position m_last{1, 1};
};
