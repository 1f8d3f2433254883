#pragma once

#include "document/foundlink.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A piece of raw HTML in a Markdown document (an HTML block, or a tag or
// comment inline), as cmark hands it over, with where each of its lines (as
// htmlPieceLines cuts them) starts in the document, line and column from 1,
// the column in characters: a container (a block quote, a list item) strips
// the start of its lines. Links in it are the HTML reader's to find.
struct HtmlPiece
{
    struct LineStart
    {
        int line = 0;
        // Where the line's first character would stand. Blanks that stand
        // for a tab cmark split may put it before column 1: the characters
        // after them are where this says.
        int column = 0;
    };
    std::string html;
    std::vector<LineStart> lines; // one per line of html, the first where the piece starts
};

// What a Markdown document holds.
struct MarkdownReading
{
    DocumentLinks document;      // links (never an empty one), heading anchors; no base
    std::vector<HtmlPiece> html; // raw HTML, in document order
    bool truncated = false;      // the text was longer than maxMarkdownBytes
};

// Larger documents are read up to the last line ending within this size.
// What cmark-gfm builds can take some 200 bytes per byte read (a document of
// one-letter lines), and the slowest input found, within the guard's limits,
// takes about 3 s of CPU per MB (a line of nothing but "a@").
inline constexpr std::size_t maxMarkdownBytes = 2 * 1024 * 1024;

// Reads a Markdown document as GitHub renders it (cmark-gfm with its table,
// strikethrough, autolink and task list extensions, and footnotes): inline
// and reference links, images, autolinks and the bare URLs GitHub links
// (www., http://, https://, and e-mail addresses as mailto:), none inside
// code. A link's position is that of its destination where the text holds
// it as written (after "](" or "<", or the bare URL itself); a reference link
// is at its own "[", and a destination with escapes or entities at the "["
// of its link. Links are in the order of those positions. A UTF-8 byte order
// mark is skipped and not counted. Safe on any bytes, and its work bounded
// (see MarkdownGuard).
MarkdownReading readMarkdown(std::string_view text);

// The links and anchors of readMarkdown(text).
DocumentLinks readMarkdownLinks(std::string_view text);
