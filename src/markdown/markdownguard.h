#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// cmark-gfm as Debian 12 ships it takes more than linear time on some
// inputs: a table row with thousands of cells, thousands of brackets or
// emphasis marks in one paragraph, many '@' in one line, and container
// markers nested thousands deep (measured: 100 KB of such a row takes 12 s,
// a 4 MB line of '>' 14 s and 950 MB). These limits are far beyond what a
// person writes, and keep the work per byte bounded.
namespace MarkdownGuard {
// A run of non-blank lines longer than this is cut into blocks, within twice
// this, by turning one character into a blank line where no link loses one
// (a CRLF into two line endings, a blank at a line's end, a list or quote
// marker at the next one's start), failing that the last character of the
// line within it; a line longer than this is cut within it.
inline constexpr std::size_t maxBlockBytes = 16 * 1024;
// A longer line (no table row, heading or indented code) has spaces followed
// by a letter turned into line endings, every half of this at least: the
// e-mail autolinker's work grows with the square of a line's length.
inline constexpr std::size_t maxLineBytes = 1024;
// Pipes past this many in one line become spaces.
inline constexpr int maxPipesPerLine = 256;
// Block quote and list markers past this many at a line's start become text.
inline constexpr int maxContainerMarkers = 32;
} // namespace MarkdownGuard

// Returns `text` rewritten within the limits above, byte for byte the same
// length, so every offset into the result is the same offset into `text`.
// Within the limits nothing changes.
std::string guardMarkdown(std::string_view text);
