#include "markdown/markdowndocument.h"

#include "html/htmllinkreader.h"
#include "html/htmllinks.h"
#include "html/ignoreregions.h"
#include "html/textposition.h"
#include "markdown/markdownreading.h"
#include "markdown/sourcetext.h"

#include <algorithm>

namespace {

using Place = IgnoreRegions::Place;

Place placeOf(int line, int column)
{
    return (Place(std::max(line, 0)) << 32) | Place(std::uint32_t(std::max(column, 0)));
}

// Where a line and column the HTML reader counts in a piece stand in the
// document. Where a piece could only be placed roughly, it stays on its
// line: never past its end.
TextPosition::LineColumn inDocument(const HtmlPiece &piece, const SourceText &source, int line, int column)
{
    const std::size_t index = std::min(std::size_t(line - 1), piece.lines.size() - 1);
    const HtmlPiece::LineStart start = piece.lines[index];
    const int inLine = std::clamp(start.line, 1, source.lineCount());
    const int lineEnd = source.positionOf(source.lineEnd(inLine)).column;
    return {inLine, std::clamp(column + start.column - 1, 1, lineEnd)};
}

// A piece's offsets as places in the document: its line and column.
class PiecePlaces : public HtmlPlaces
{
public:
    PiecePlaces(const HtmlPiece &piece, const SourceText &source)
        : m_piece(piece), m_source(source), m_position(piece.html)
    {
    }
    Place at(std::size_t offset) override
    {
        const TextPosition::LineColumn where = here(offset);
        return placeOf(where.line, where.column);
    }
    std::pair<Place, Place> lineAfter(std::size_t offset) override
    {
        const int line = here(offset).line;
        return {placeOf(line + 1, 0), placeOf(line + 2, 0)};
    }

private:
    TextPosition::LineColumn here(std::size_t offset)
    {
        const TextPosition::LineColumn inPiece = m_position.at(offset);
        return inDocument(m_piece, m_source, inPiece.line, inPiece.column);
    }

    const HtmlPiece &m_piece;
    const SourceText &m_source;
    TextPosition m_position;
};

} // namespace

DocumentLinks readMarkdownDocument(std::string_view text, bool *truncated)
{
    MarkdownReading reading = readMarkdown(text);
    if (truncated)
        *truncated = reading.truncated;
    DocumentLinks document = std::move(reading.document);
    if (reading.html.empty())
        return document;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const SourceText source(text);
    // The comments and elements of all the pieces say together which links,
    // Markdown's too, are not to be checked: an element may open in one
    // piece and close in another.
    IgnoreRegions regions;
    for (const HtmlPiece &piece : reading.html) {
        PiecePlaces places(piece, source);
        DocumentLinks inner = readHtmlLinks(piece.html, regions, places);
        for (FoundLink &link : inner.links) {
            // The HTML reader counts lines as the piece's lines are cut.
            const TextPosition::LineColumn where = inDocument(piece, source, link.line, link.column);
            link.line = where.line;
            link.column = where.column;
            document.links.push_back(std::move(link));
        }
        for (std::string &anchor : inner.anchors)
            document.anchors.push_back(std::move(anchor));
    }
    regions.finish(placeOf(source.lineCount() + 1, 0));
    if (regions.any()) {
        for (FoundLink &link : document.links)
            link.ignoredBy = regions.at(placeOf(link.line, link.column));
    }
    std::stable_sort(document.links.begin(), document.links.end(), [](const FoundLink &a, const FoundLink &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return document;
}
