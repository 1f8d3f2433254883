#include "html/refreshurl.h"

namespace {

bool isWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<TextSpan> refreshUrl(std::string_view content)
{
    const std::size_t n = content.size();
    std::size_t p = 0;
    const auto skipWhitespace = [&] {
        while (p < n && isWhitespace(content[p]))
            ++p;
    };
    const auto at = [&](char a, char b) { return p < n && (content[p] == a || content[p] == b); };

    skipWhitespace();
    const std::size_t timeStart = p;
    while (p < n && isDigit(content[p]))
        ++p;
    if (p == timeStart && !at('.', '.'))
        return std::nullopt;
    while (p < n && (isDigit(content[p]) || content[p] == '.'))
        ++p;
    if (p >= n)
        return std::nullopt; // a reload of the page itself
    if (!(at(';', ',') || isWhitespace(content[p])))
        return std::nullopt;
    skipWhitespace();
    if (at(';', ','))
        ++p;
    skipWhitespace();
    if (p >= n)
        return std::nullopt;

    std::size_t urlStart = p;
    bool skipQuotes = false;
    if (at('U', 'u')) {
        ++p;
        if (at('R', 'r')) {
            ++p;
            if (at('L', 'l')) {
                ++p;
                skipWhitespace();
                if (at('=', '=')) {
                    ++p;
                    skipWhitespace();
                    skipQuotes = true;
                }
            }
        }
    } else {
        skipQuotes = true;
    }
    std::size_t urlEnd = n;
    if (skipQuotes) {
        urlStart = p;
        if (at('"', '\'')) {
            const char quote = content[p];
            urlStart = ++p;
            const std::size_t close = content.find(quote, urlStart);
            if (close != std::string_view::npos)
                urlEnd = close;
        }
    }
    // The URL parser drops surrounding blanks.
    while (urlEnd > urlStart && isWhitespace(content[urlEnd - 1]))
        --urlEnd;
    if (urlEnd == urlStart)
        return std::nullopt;
    return TextSpan{urlStart, urlEnd - urlStart};
}
