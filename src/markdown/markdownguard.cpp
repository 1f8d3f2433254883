#include "markdown/markdownguard.h"

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool isBlank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Overwrites the characters from `at` (a character boundary) with a line
// ending and an empty line, padding with spaces what is left of the last
// character overwritten. Returns the offset just past the overwritten bytes.
std::size_t writeBlankLine(std::string &text, std::size_t at, std::size_t lineEnd)
{
    std::size_t end = at + 2;
    while (end < lineEnd && isContinuationByte(text[end]))
        ++end;
    text[at] = '\n';
    text[at + 1] = '\n';
    for (std::size_t p = at + 2; p < end; ++p)
        text[p] = ' ';
    return end;
}

// Ends the block after the line [start, end) whose ending starts at `end`:
// a CRLF becomes two line endings; otherwise the line's last character
// becomes one, so that the ending after it closes an empty (or all spaces)
// line.
void endBlockAfter(std::string &text, std::size_t start, std::size_t end)
{
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
        text[end] = '\n';
        return;
    }
    std::size_t last = end - 1;
    while (last > start && isContinuationByte(text[last]))
        --last;
    text[last] = '\n';
    for (std::size_t p = last + 1; p < end; ++p)
        text[p] = ' ';
}

// Whether the line [start, end) may lose its first character to a line
// ending and keep every link, and no text become one: a list or quote
// marker, a digit of an ordered list's number, the marks of a heading or a
// table row, a parenthesis, or one of its leading spaces where one fewer
// leaves it as much code as it was (not four, and no tab among them). What
// may start a link or change what is one (a bracket, "<", "!", a letter of a
// bare URL, a backslash, a backtick, any byte past ASCII) may not.
bool mayLoseFirst(std::string_view line)
{
    if (line.empty())
        return false;
    const char c = line.front();
    if (c == ' ') {
        const std::size_t indent = line.find_first_not_of(' ');
        return indent != 4 && (indent == std::string_view::npos || line[indent] != '\t');
    }
    return c == '-' || c == '*' || c == '+' || c == '>' || c == '#' || c == '|' || c == '(' || (c >= '0' && c <= '9');
}

// Ends the block after the line [start, end) whose ending starts at `end`,
// the next line being [next, nextEnd), where no link loses a character: a CRLF
// becomes two line endings, a blank that ends the line or a character that
// may start the next one (mayLoseFirst) becomes a line ending. False when
// there is no such place.
bool endBlockKeepingLinks(std::string &text, std::size_t start, std::size_t end, std::size_t next,
                          std::size_t nextEnd)
{
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
        text[end] = '\n';
        return true;
    }
    if (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
        text[end - 1] = '\n';
        return true;
    }
    if (next < nextEnd && mayLoseFirst(std::string_view(text).substr(next, nextEnd - next))) {
        text[next] = '\n';
        return true;
    }
    return false;
}

// Cuts every run of non-blank lines longer than maxBlockBytes, where no link
// loses a character (endBlockKeepingLinks) on a line after the one that
// passes it, or failing one before the run would pass twice the limit,
// after the last line within that; and within any line longer than the
// limit. Lines of links with nothing between them but line endings (no
// list marker, no blank at their ends) are the one case where a link is
// lost, one each twice the limit.
void cutLongBlocks(std::string &text)
{
    std::size_t run = 0;
    std::size_t start = 0;
    const auto lineEndFrom = [&text](std::size_t from) {
        const std::size_t end = text.find_first_of("\r\n", from);
        return end == std::string::npos ? text.size() : end;
    };
    while (start < text.size()) {
        const std::size_t end = lineEndFrom(start);
        std::size_t next = end;
        if (next < text.size())
            next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        if (isBlank(std::string_view(text).substr(start, end - start))) {
            run = 0;
        } else {
            // A line longer than the limit is cut within itself; shorter
            // ones end a block only after them, so a block stays under
            // twice the limit.
            std::size_t piece = start;
            while (end - piece > MarkdownGuard::maxBlockBytes) {
                std::size_t at = piece + MarkdownGuard::maxBlockBytes;
                while (at > piece && isContinuationByte(text[at]))
                    --at;
                if (at == piece || at + 2 > end)
                    break;
                piece = writeBlankLine(text, at, end);
                run = 0;
            }
            run += next - piece;
            if (run > MarkdownGuard::maxBlockBytes && end > piece && end < text.size()) {
                const std::size_t nextEnd = lineEndFrom(next);
                if (isBlank(std::string_view(text).substr(next, nextEnd - next))) {
                    // The block ends there of itself.
                } else if (endBlockKeepingLinks(text, piece, end, next, nextEnd)) {
                    run = 0;
                } else if (run + (nextEnd - next) + 2 > 2 * MarkdownGuard::maxBlockBytes) {
                    endBlockAfter(text, piece, end);
                    run = 0;
                }
            }
        }
        start = next;
    }
}

bool isMarkerEnd(const std::string &text, std::size_t p, std::size_t end)
{
    return p == end || text[p] == ' ' || text[p] == '\t';
}

// Turns the container marker past the limit at the line's start into text.
void limitContainerMarkers(std::string &text, std::size_t start, std::size_t end)
{
    int markers = 0;
    std::size_t p = start;
    while (p < end) {
        while (p < end && (text[p] == ' ' || text[p] == '\t'))
            ++p;
        if (p == end)
            return;
        const std::size_t marker = p;
        if (text[p] == '>') {
            ++p;
        } else if ((text[p] == '-' || text[p] == '+' || text[p] == '*') && isMarkerEnd(text, p + 1, end)) {
            ++p;
        } else if (text[p] >= '0' && text[p] <= '9') {
            std::size_t q = p;
            while (q < end && q - p < 9 && text[q] >= '0' && text[q] <= '9')
                ++q;
            if (q == end || (text[q] != '.' && text[q] != ')') || !isMarkerEnd(text, q + 1, end))
                return;
            p = q + 1;
        } else {
            return;
        }
        if (++markers > MarkdownGuard::maxContainerMarkers) {
            text[marker] = '\\';
            return;
        }
    }
}

bool startsNoBlock(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

// Turns spaces of a long line into line endings, which inside a paragraph
// mean the same. Only spaces followed by a letter, which starts no block, are
// taken, and only in lines that are no table row, heading or indented code.
void breakLongLine(std::string &text, std::size_t start, std::size_t end)
{
    if (end - start <= MarkdownGuard::maxLineBytes)
        return;
    const std::string_view line = std::string_view(text).substr(start, end - start);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || first >= 4 || line[first] == '\t' || line[first] == '#'
        || line.find('|') != std::string_view::npos)
        return;
    std::size_t segment = start;
    for (std::size_t p = start + first; p + 1 < end; ++p) {
        if (p - segment >= MarkdownGuard::maxLineBytes / 2 && text[p] == ' '
            && startsNoBlock(text[p + 1])) {
            text[p] = '\n';
            segment = p + 1;
        }
    }
}

void limitPipes(std::string &text, std::size_t start, std::size_t end)
{
    int pipes = 0;
    for (std::size_t p = start; p < end; ++p)
        if (text[p] == '|' && ++pipes > MarkdownGuard::maxPipesPerLine)
            text[p] = ' ';
}

} // namespace

std::string guardMarkdown(std::string_view original)
{
    std::string text(original);
    cutLongBlocks(text);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        limitContainerMarkers(text, start, end);
        limitPipes(text, start, end);
        breakLongLine(text, start, end);
        start = end + 1;
    }
    return text;
}
