#include "markdown/rawhtmllines.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Where `line` (a line of the piece) begins in [lineStart, lineEnd) of the
// text when its end is the source line's end: as written, or after blanks
// that stand for a split tab. Sets `lead` to the piece's blanks not in the
// text.
std::optional<std::size_t> asLineEnd(std::string_view text, std::size_t lineStart, std::size_t lineEnd,
                                     std::string_view line, std::size_t &lead)
{
    std::string_view trimmed = line;
    while (!trimmed.empty() && isBlank(trimmed.front()))
        trimmed.remove_prefix(1);
    for (const std::string_view tail : {line, trimmed}) {
        if (tail.size() <= lineEnd - lineStart && text.substr(lineEnd - tail.size(), tail.size()) == tail) {
            lead = line.size() - tail.size();
            return lineEnd - tail.size();
        }
    }
    return std::nullopt;
}

// Where `line` (the last of inline HTML) begins in its source line: after
// nothing but blanks and '>', the latest such place that holds it. Tries a
// bounded number of places.
std::optional<std::size_t> asLineStart(std::string_view text, std::size_t lineStart, std::size_t lineEnd,
                                       std::string_view line, std::size_t &lead)
{
    std::string_view trimmed = line;
    while (!trimmed.empty() && isBlank(trimmed.front()))
        trimmed.remove_prefix(1);
    lead = line.size() - trimmed.size();
    std::size_t runEnd = lineStart;
    while (runEnd < lineEnd && (isBlank(text[runEnd]) || text[runEnd] == '>'))
        ++runEnd;
    const std::string_view rest = text.substr(0, lineEnd);
    int tries = 16;
    for (std::size_t p = runEnd + 1; p-- > lineStart && tries-- > 0;)
        if (rest.substr(p).starts_with(trimmed))
            return p;
    return std::nullopt;
}

} // namespace

std::vector<std::string_view> htmlPieceLines(std::string_view html)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t p = 0; p < html.size(); ++p) {
        const char c = html[p];
        if (c != '\n' && c != '\r')
            continue;
        lines.push_back(html.substr(start, p - start));
        if (c == '\r' && p + 1 < html.size() && html[p + 1] == '\n')
            ++p;
        start = p + 1;
    }
    if (start < html.size() || lines.empty())
        lines.push_back(html.substr(start));
    return lines;
}

std::vector<HtmlLinePlace> placeHtmlLines(const SourceText &source, std::string_view html, int firstLine,
                                std::optional<std::size_t> firstOffset, bool inlineHtml)
{
    const std::vector<std::string_view> lines = htmlPieceLines(html);
    std::vector<HtmlLinePlace> places(lines.size());
    const std::string_view text = source.text();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int sourceLine = firstLine + int(k);
        if (sourceLine < 1 || sourceLine > source.lineCount())
            continue;
        const std::size_t lineStart = source.lineStart(sourceLine);
        const std::size_t lineEnd = source.lineEnd(sourceLine);
        std::size_t lead = 0;
        std::optional<std::size_t> at;
        if (k == 0 && firstOffset && *firstOffset >= lineStart && *firstOffset <= lineEnd)
            at = firstOffset;
        else if (inlineHtml && k > 0 && k + 1 == lines.size())
            at = asLineStart(text, lineStart, lineEnd, lines[k], lead);
        else
            at = asLineEnd(text, lineStart, lineEnd, lines[k], lead);
        // Not found (a byte the guard changed): the start of its line.
        if (!at) {
            at = lineStart;
            lead = 0;
        }
        places[k] = {at, int(lead)};
    }
    return places;
}
