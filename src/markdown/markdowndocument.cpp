#include "markdown/markdowndocument.h"

#include "html/htmllinks.h"
#include "markdown/markdownreading.h"
#include "markdown/sourcetext.h"

#include <algorithm>

DocumentLinks readMarkdownDocument(std::string_view text, bool *truncated)
{
    MarkdownReading reading = readMarkdown(text);
    if (truncated)
        *truncated = reading.truncated;
    DocumentLinks document = std::move(reading.document);
    if (reading.html.empty())
        return document;
    // Where a piece could only be placed roughly, its links stay on their
    // line: never past its end.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const SourceText source(text);
    for (const HtmlPiece &piece : reading.html) {
        DocumentLinks inner = readHtmlLinks(piece.html);
        for (FoundLink &link : inner.links) {
            // The HTML reader counts lines as the piece's lines are cut.
            const std::size_t index = std::min(std::size_t(link.line - 1), piece.lines.size() - 1);
            const HtmlPiece::LineStart start = piece.lines[index];
            link.line = std::clamp(start.line, 1, source.lineCount());
            const int lineEnd = source.positionOf(source.lineEnd(link.line)).column;
            link.column = std::clamp(link.column + start.column - 1, 1, lineEnd);
            document.links.push_back(std::move(link));
        }
        for (std::string &anchor : inner.anchors)
            document.anchors.push_back(std::move(anchor));
    }
    std::stable_sort(document.links.begin(), document.links.end(), [](const FoundLink &a, const FoundLink &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return document;
}
