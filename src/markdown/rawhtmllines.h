#pragma once

#include "markdown/sourcetext.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The lines of a piece of raw HTML as cmark hands it over: cut after LF, CR
// or CRLF, as the HTML reader counts lines; a line ending at the very end
// starts no line of its own.
std::vector<std::string_view> htmlPieceLines(std::string_view html);

// Where each line of a piece of raw HTML stands in the source it came from.
// cmark gives a piece's lines without what their container strips (block
// quote markers, a list item's indentation, the blanks that begin a
// paragraph's line), and a tab it splits as spaces, so each line's column
// is found again in the text: the first line at `firstOffset` when known,
// every line of an HTML block and every inner line of inline HTML as the
// end of its source line, and the last line of inline HTML (the start of
// what follows it there) after the blanks and '>' that begin its line. The
// piece's lines are on consecutive lines of the source from `firstLine`.
// Returns one place per line of the piece; a line not found in its source
// line is placed at that line's start, one past the text's lines has no
// offset.
// Work is linear in the piece's size and the lengths of the lines it is on.
struct HtmlLinePlace
{
    std::optional<std::size_t> offset; // in the text, of the line's first character written there
    int lead = 0;                      // blanks of the piece's line before it, not in the text
};
std::vector<HtmlLinePlace> placeHtmlLines(const SourceText &source, std::string_view html, int firstLine,
                                std::optional<std::size_t> firstOffset, bool inlineHtml);
