#include "markdown/markdownreading.h"

#include "markdown/githubslug.h"
#include "markdown/markdownguard.h"
#include "markdown/rawhtmllines.h"
#include "markdown/searchwindow.h"
#include "markdown/sourcetext.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// cmark-gfm keeps the characters its extensions react to in one table for
// the whole process and switches them on and off around every parse, so two
// parses must never overlap.
std::mutex &parseMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct ParserDeleter
{
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};
struct IterDeleter
{
    void operator()(cmark_iter *iter) const { cmark_iter_free(iter); }
};

// Parses as GitHub does: footnotes, and the extensions of its flavour that
// change what is a link or where a block ends.
std::unique_ptr<cmark_node, NodeDeleter> parse(std::string_view text)
{
    static std::once_flag registered;
    std::call_once(registered, cmark_gfm_core_extensions_ensure_registered);
    std::unique_ptr<cmark_parser, ParserDeleter> parser(
        cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_FOOTNOTES));
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"})
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    cmark_parser_feed(parser.get(), text.data(), text.size());
    return std::unique_ptr<cmark_node, NodeDeleter>(cmark_parser_finish(parser.get()));
}

bool isBlock(cmark_node *node)
{
    return (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
}

std::string_view literalOf(cmark_node *node)
{
    const char *literal = cmark_node_get_literal(node);
    return literal ? std::string_view(literal) : std::string_view();
}

// The text of a link that is nothing but text: an autolink's or bare URL's.
std::string_view onlyText(cmark_node *node)
{
    cmark_node *child = cmark_node_first_child(node);
    if (!child || cmark_node_next(child) || cmark_node_get_type(child) != CMARK_NODE_TEXT)
        return {};
    return literalOf(child);
}

// Whether the autolink extension or an autolink made `url` of `text`.
bool urlOfText(std::string_view url, std::string_view text)
{
    if (text.empty() || !url.ends_with(text))
        return false;
    const std::string_view prefix = url.substr(0, url.size() - text.size());
    return prefix.empty() || prefix == "http://" || prefix == "mailto:";
}

// A document's text up to maxMarkdownBytes, cut after a line ending, or
// failing one, before the character the limit falls in.
std::string_view accepted(std::string_view text, bool &truncated)
{
    truncated = text.size() > maxMarkdownBytes;
    if (!truncated)
        return text;
    const std::string_view head = text.substr(0, maxMarkdownBytes);
    const std::size_t lastEnding = head.find_last_of("\r\n");
    if (lastEnding != std::string_view::npos)
        return head.substr(0, lastEnding + 1);
    std::size_t end = head.size();
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Walks the parsed tree once, collecting links, HTML and heading texts with
// offsets into the text.
class TreeReader
{
public:
    explicit TreeReader(const SourceText &source)
        : m_source(source)
    {
    }

    struct Found
    {
        std::size_t offset;
        std::string text;
    };
    std::vector<Found> links;
    struct FoundHtml
    {
        std::size_t offset;
        std::string text;
        std::vector<HtmlLinePlace> lines;
    };
    std::vector<FoundHtml> html;
    std::vector<std::string> headings;

    void read(cmark_node *root)
    {
        std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(root));
        for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
            cmark_node *node = cmark_iter_get_node(iter.get());
            if (event == CMARK_EVENT_ENTER)
                enter(node);
            else if (event == CMARK_EVENT_EXIT)
                exit(node);
        }
    }

private:
    void enter(cmark_node *node)
    {
        const cmark_node_type type = cmark_node_get_type(node);
        if (isBlock(node))
            enterBlock(node);
        switch (type) {
        case CMARK_NODE_HEADING:
            m_inHeading = true;
            m_heading.clear();
            break;
        case CMARK_NODE_IMAGE:
            ++m_imageDepth;
            break;
        case CMARK_NODE_TEXT:
            addToHeading(literalOf(node));
            break;
        case CMARK_NODE_CODE:
            addToHeading(literalOf(node));
            skipCode(node);
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            addToHeading("\n");
            break;
        case CMARK_NODE_HTML_INLINE:
            readInlineHtml(node);
            break;
        case CMARK_NODE_HTML_BLOCK:
            readHtmlBlock(node);
            break;
        default:
            break;
        }
    }

    // Links are placed on leaving them, once what their text holds (an image,
    // code) has moved the cursor past itself.
    void exit(cmark_node *node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_LINK:
            readLink(node, "[");
            break;
        case CMARK_NODE_IMAGE:
            --m_imageDepth;
            readLink(node, "![");
            break;
        case CMARK_NODE_HEADING:
            m_inHeading = false;
            headings.push_back(githubHeadingSlug(m_heading));
            break;
        default:
            break;
        }
    }

    void enterBlock(cmark_node *node)
    {
        const int first = cmark_node_get_start_line(node);
        const int last = cmark_node_get_end_line(node);
        const std::size_t begin = first >= 1 && first <= m_source.lineCount() ? m_source.lineStart(first) : 0;
        const std::size_t end = last >= first && last >= 1 && last <= m_source.lineCount()
                                    ? m_source.lineEnd(last)
                                    : m_source.text().size();
        m_window = SearchWindow(m_source.text(), begin, end);
    }

    void addToHeading(std::string_view text)
    {
        // An image's description is not part of the heading's text.
        if (m_inHeading && m_imageDepth == 0)
            m_heading += text;
    }

    std::optional<std::size_t> startOf(cmark_node *node) const
    {
        return m_source.offsetOf(cmark_node_get_start_line(node), cmark_node_get_start_column(node));
    }
    std::optional<std::size_t> endOf(cmark_node *node) const
    {
        return m_source.offsetOf(cmark_node_get_end_line(node), cmark_node_get_end_column(node));
    }

    // Where cmark says the node starts, when the text there opens it.
    std::optional<std::size_t> checkedStart(cmark_node *node, std::string_view opener) const
    {
        const std::optional<std::size_t> start = startOf(node);
        if (!start || !m_window.contains(*start) || !m_source.text().substr(*start).starts_with(opener))
            return std::nullopt;
        return start;
    }

    // A link whose text runs over lines gets the line of its end as its
    // start; its first child, text or code, knows better where it begins.
    std::optional<std::size_t> openerBeforeText(cmark_node *node, std::string_view opener) const
    {
        cmark_node *child = cmark_node_first_child(node);
        const cmark_node_type type = child ? cmark_node_get_type(child) : CMARK_NODE_NONE;
        if (type != CMARK_NODE_TEXT && type != CMARK_NODE_CODE)
            return std::nullopt;
        std::optional<std::size_t> text = startOf(child);
        // cmark places code at its content, past the backticks.
        while (text && type == CMARK_NODE_CODE && *text > 0 && m_source.text()[*text - 1] == '`')
            --*text;
        if (!text || *text < opener.size())
            return std::nullopt;
        const std::size_t start = *text - opener.size();
        if (!m_window.contains(start) || !m_source.text().substr(start).starts_with(opener))
            return std::nullopt;
        return start;
    }

    // Some offset on the line cmark names, for a node not found in the text.
    std::size_t roughStart(cmark_node *node) const
    {
        const int line = cmark_node_get_start_line(node);
        if (line < 1 || line > m_source.lineCount())
            return m_window.cursor();
        const int column = std::max(1, cmark_node_get_start_column(node));
        return std::min(m_source.lineStart(line) + std::size_t(column - 1), m_source.lineEnd(line));
    }

    void skipCode(cmark_node *node)
    {
        // cmark places a code span at its content, between the backticks.
        const std::optional<std::size_t> start = startOf(node);
        const std::optional<std::size_t> end = endOf(node);
        const std::string_view text = m_source.text();
        if (start && end && *start > 0 && *end >= *start && *end + 1 < text.size()
            && text[*start - 1] == '`' && text[*end + 1] == '`')
            m_window.moveCursorTo(*end + 1);
    }

    // A block's lines end where their source lines end; cmark's start is
    // where its first line begins in most containers, not in all.
    void readHtmlBlock(cmark_node *node)
    {
        const std::string_view literal = literalOf(node);
        std::vector<HtmlLinePlace> lines
            = placeHtmlLines(m_source, literal, cmark_node_get_start_line(node), std::nullopt, false);
        if (!lines.front().offset)
            lines.front() = {startOf(node).value_or(m_window.begin()), 0};
        const std::size_t offset = *lines.front().offset;
        html.push_back({offset, std::string(literal), std::move(lines)});
    }

    // Inline HTML is found again in the text, its first line as written.
    void readInlineHtml(cmark_node *node)
    {
        const std::string_view literal = literalOf(node);
        const std::string_view first = htmlPieceLines(literal).front();
        const std::optional<std::size_t> found
            = first.empty() ? std::nullopt : m_window.findLiteral(first, 0, m_window.end());
        std::size_t offset = roughStart(node);
        int line = cmark_node_get_start_line(node);
        if (found) {
            offset = *found;
            line = m_source.positionOf(offset).line;
        } else if (line >= 1 && line <= m_source.lineCount() && !first.empty()) {
            // Outside the block's window (a table cell's): on the line cmark names.
            SearchWindow onLine(m_source.text(), m_source.lineStart(line), m_source.lineEnd(line));
            if (const std::optional<std::size_t> there = onLine.findLiteral(first, 0, onLine.end()))
                offset = *there;
        }
        std::vector<HtmlLinePlace> lines = placeHtmlLines(m_source, literal, line, offset, true);
        if (!lines.front().offset)
            lines.front() = {offset, 0};
        // What follows is searched for past the piece's last line.
        if (lines.size() > 1 && lines.back().offset)
            m_window.moveCursorTo(*lines.back().offset + 1);
        html.push_back({offset, std::string(literal), std::move(lines)});
    }

    void readLink(cmark_node *node, std::string_view opener)
    {
        const char *urlText = cmark_node_get_url(node);
        const std::string_view url = urlText ? urlText : "";
        if (url.empty())
            return;
        std::optional<std::size_t> start = checkedStart(node, opener);
        if (!start && opener == "[")
            start = checkedStart(node, "<");
        // cmark's start can be wrong and still find an opener: the "[" of a
        // reference link's label. The link opens before its text.
        const std::optional<std::size_t> beforeText = openerBeforeText(node, opener);
        if (beforeText && (!start || *beforeText < *start))
            start = beforeText;
        std::size_t from = m_window.begin();
        std::size_t to = m_window.end();
        if (start) {
            // Search within the link itself when cmark's end is its last character.
            from = *start;
            const std::optional<std::size_t> end = endOf(node);
            if (end && *end >= *start && *end < to
                && std::string_view(")]>").find(m_source.text()[*end]) != std::string_view::npos)
                to = *end + 1;
        }
        std::optional<std::size_t> found = m_window.findDestination(url, from, to);
        const std::string_view text = onlyText(node);
        if (!found && urlOfText(url, text))
            found = m_window.findLiteral(text, from, to);
        if (!found && start)
            m_window.moveCursorTo(*start + 1);
        links.push_back({found.value_or(start.value_or(roughStart(node))), std::string(url)});
    }

    const SourceText &m_source;
    SearchWindow m_window;
    bool m_inHeading = false;
    int m_imageDepth = 0;
    std::string m_heading;
};

} // namespace

MarkdownReading readMarkdown(std::string_view text)
{
    MarkdownReading reading;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    text = accepted(text, reading.truncated);

    // cmark reads the guarded text, whose offsets are those of the original;
    // positions are counted in the original, as its reader sees it.
    const std::string guarded = guardMarkdown(text);
    const SourceText parsed(guarded);
    TreeReader reader(parsed);
    {
        const std::lock_guard lock(parseMutex());
        const auto root = parse(guarded);
        if (root)
            reader.read(root.get());
    }

    const SourceText original(text);
    auto byOffset = [](const auto &a, const auto &b) { return a.offset < b.offset; };
    std::stable_sort(reader.links.begin(), reader.links.end(), byOffset);
    for (auto &link : reader.links) {
        const SourceText::Position at = original.positionOf(link.offset);
        reading.document.links.push_back({std::move(link.text), at.line, at.column});
    }
    std::stable_sort(reader.html.begin(), reader.html.end(), byOffset);
    for (auto &piece : reader.html) {
        HtmlPiece &shown = reading.html.emplace_back();
        shown.html = std::move(piece.text);
        shown.lines.reserve(piece.lines.size());
        // A line not found follows the one before it; the first is where
        // the piece was found.
        int line = original.positionOf(piece.offset).line - 1;
        for (const HtmlLinePlace &place : piece.lines) {
            HtmlPiece::LineStart start{std::min(line + 1, original.lineCount()), 1};
            if (place.offset) {
                const SourceText::Position at = original.positionOf(*place.offset);
                // Never past its line's end: an offset found at a line break
                // (the LF of a CRLF) stands for the end of the line before.
                const int lineEnd = original.positionOf(original.lineEnd(at.line)).column;
                start = {at.line, std::min(at.column, lineEnd) - place.lead};
            }
            line = start.line;
            shown.lines.push_back(start);
        }
    }
    reading.document.anchors = uniqueHeadingAnchors(reader.headings);
    return reading;
}

DocumentLinks readMarkdownLinks(std::string_view text)
{
    return readMarkdown(text).document;
}
