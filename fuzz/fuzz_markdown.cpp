// The Markdown reader on any bytes, alone and with the HTML reader over the
// raw HTML in the text. Properties: every link and every line of an HTML
// piece is placed on a line of the text and a column within that line (or
// just past its end), a piece's lines on lines that follow one another,
// links come in order of their places (the HTML's among the Markdown's), no link is empty, anchors
// are unique, the guard keeps the text's length, and every anchor is found
// by a link's fragment naming it, as written or percent-encoded; links'
// own fragments decode to UTF-8 or to nothing.

#include "fragment/fragmentmatch.h"
#include "fuzzcheck.h"
#include "markdown/markdowndocument.h"
#include "markdown/markdownguard.h"
#include "markdown/markdownreading.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

namespace {

// Characters per line, lines ended by LF, CR or CRLF.
std::vector<int> lineLengths(std::string_view text)
{
    std::vector<int> lengths(1, 0);
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && p + 1 < text.size() && text[p + 1] == '\n')
                ++p;
            lengths.push_back(0);
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++lengths.back();
        }
    }
    return lengths;
}

bool placed(const std::vector<int> &lengths, int line, int column)
{
    return line >= 1 && line <= int(lengths.size()) && column >= 1
           && column <= lengths[std::size_t(line - 1)] + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    FUZZ_CHECK(guardMarkdown(bytes).size() == bytes.size());

    std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::vector<int> lengths = lineLengths(text);

    const MarkdownReading reading = readMarkdown(bytes);
    const FoundLink *previous = nullptr;
    for (const FoundLink &link : reading.document.links) {
        FUZZ_CHECK(!link.url.empty());
        FUZZ_CHECK(placed(lengths, link.line, link.column));
        FUZZ_CHECK(!previous || previous->line < link.line
                   || (previous->line == link.line && previous->column <= link.column));
        previous = &link;
    }
    for (const HtmlPiece &piece : reading.html) {
        FUZZ_CHECK(!piece.lines.empty());
        int previousLine = 0;
        for (const HtmlPiece::LineStart &start : piece.lines) {
            // A line's first characters may be blanks of a split tab, before column 1.
            FUZZ_CHECK(placed(lengths, start.line, std::max(start.column, 1)));
            FUZZ_CHECK(start.line >= previousLine);
            previousLine = start.line;
        }
    }
    bool truncated = false;
    const DocumentLinks whole = readMarkdownDocument(bytes, &truncated);
    FUZZ_CHECK(truncated == reading.truncated);
    FUZZ_CHECK(whole.links.size() >= reading.document.links.size());
    previous = nullptr;
    for (const FoundLink &link : whole.links) {
        FUZZ_CHECK(placed(lengths, link.line, link.column));
        FUZZ_CHECK(!previous || previous->line < link.line
                   || (previous->line == link.line && previous->column <= link.column));
        previous = &link;
    }
    const auto &anchors = reading.document.anchors;
    FUZZ_CHECK(std::set<std::string>(anchors.begin(), anchors.end()).size() == anchors.size());

    const std::unordered_set<std::string> anchorSet(anchors.begin(), anchors.end());
    const auto defines = [&](std::string_view name) { return anchorSet.contains(std::string(name)); };
    for (const std::string &anchor : anchors) {
        // A name holding ":~:" is reached only percent-encoded: as written,
        // a browser takes the rest for a fragment directive.
        if (anchor.find(":~:") == std::string::npos)
            FUZZ_CHECK(fragmentMatches(anchor, FragmentTarget{}, defines));
        std::string encoded;
        for (const char c : anchor) {
            static const char hex[] = "0123456789ABCDEF";
            encoded += '%';
            encoded += hex[static_cast<unsigned char>(c) >> 4];
            encoded += hex[static_cast<unsigned char>(c) & 15];
        }
        FUZZ_CHECK(fragmentMatches(encoded, FragmentTarget{}, defines));
    }
    for (const FoundLink &link : reading.document.links) {
        const std::size_t hash = link.url.find('#');
        if (hash == std::string::npos)
            continue;
        const std::string_view fragment = std::string_view(link.url).substr(hash + 1);
        if (const auto decoded = decodeFragment(fragment))
            FUZZ_CHECK(decoded->size() <= fragment.size());
        fragmentMatches(fragment, FragmentTarget{}, defines);
    }
    return 0;
}
