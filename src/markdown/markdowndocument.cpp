#include "markdowndocument.h"

#include "htmllinks.h"
#include "markdownreading.h"

#include <algorithm>

DocumentLinks readMarkdownDocument(std::string_view text, bool *truncated)
{
    MarkdownReading reading = readMarkdown(text);
    if (truncated)
        *truncated = reading.truncated;
    DocumentLinks document = std::move(reading.document);
    if (reading.html.empty())
        return document;
    for (const HtmlPiece &piece : reading.html) {
        DocumentLinks inner = readHtmlLinks(piece.html);
        for (FoundLink &link : inner.links) {
            // The HTML reader counts lines as the piece's lines are cut.
            const std::size_t index = std::min(std::size_t(link.line - 1), piece.lines.size() - 1);
            const HtmlPiece::LineStart start = piece.lines[index];
            link.line = start.line;
            link.column += start.column - 1;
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
