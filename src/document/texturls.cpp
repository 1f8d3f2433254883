#include "document/texturls.h"

#include "document/asciicase.h"

#include <algorithm>

namespace {

bool isSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-'
           || c == '.';
}

bool isLinkScheme(std::string_view scheme)
{
    return equalsFolded(scheme, "http") || equalsFolded(scheme, "https") || equalsFolded(scheme, "ftp")
           || equalsFolded(scheme, "file");
}

// Where a URL written in text stops: at a blank, a control character, or a
// character that cannot stand in a URL and usually quotes one.
bool endsUrl(unsigned char c)
{
    return c <= ' ' || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '`' || c == '\\' || c == '^'
           || c == '|';
}

// Drops what ends the sentence rather than the URL: trailing punctuation,
// and closing brackets the URL does not open ("(see http://a/b)").
std::size_t trimmedEnd(std::string_view url)
{
    std::size_t end = url.size();
    for (;;) {
        if (end == 0)
            return 0;
        const char last = url[end - 1];
        if (last == '.' || last == ',' || last == ':' || last == ';' || last == '!' || last == '?' || last == '\''
            || last == '*') {
            --end;
            continue;
        }
        const char open = last == ')' ? '(' : last == ']' ? '[' : last == '}' ? '{' : 0;
        if (open) {
            const std::string_view kept = url.substr(0, end);
            if (std::count(kept.begin(), kept.end(), open) < std::count(kept.begin(), kept.end(), last)) {
                --end;
                continue;
            }
        }
        return end;
    }
}

// Line and column of increasing offsets, counted once over the text.
class Position
{
public:
    explicit Position(std::string_view text) : m_text(text) {}

    void advanceTo(std::size_t offset)
    {
        for (; m_pos < offset; ++m_pos) {
            const auto c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '\n') {
                if (!(m_pos > 0 && m_text[m_pos - 1] == '\r'))
                    ++m_line;
                m_column = 1;
            } else if (c == '\r') {
                ++m_line;
                m_column = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++m_column;
            }
        }
    }
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_column = 1;
};

} // namespace

std::vector<FoundLink> findTextUrls(std::string_view text)
{
    std::vector<FoundLink> found;
    Position position(text);
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = text.find("://", from);
        if (colon == std::string_view::npos)
            break;
        std::size_t start = colon;
        while (start > 0 && isSchemeChar(text[start - 1]))
            --start;
        // The scheme starts with a letter; "x2http://" names no scheme we know.
        while (start < colon && !((text[start] >= 'a' && text[start] <= 'z') || (text[start] >= 'A' && text[start] <= 'Z')))
            ++start;
        std::size_t end = colon + 3;
        while (end < text.size() && !endsUrl(static_cast<unsigned char>(text[end])))
            ++end;
        from = end > colon + 3 ? end : colon + 3;
        if (start == colon || !isLinkScheme(text.substr(start, colon - start)))
            continue;
        const std::size_t length = trimmedEnd(text.substr(start, end - start));
        if (length <= colon + 3 - start)
            continue; // nothing after "://"
        position.advanceTo(start);
        found.push_back({std::string(text.substr(start, length)), position.line(), position.column()});
    }
    return found;
}
