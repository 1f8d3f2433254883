#include "html/cssurls.h"

namespace {

bool isWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
           || static_cast<unsigned char>(c) >= 0x80 || c == '\\';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

bool startsWithFolded(std::string_view text, std::size_t p, std::string_view word)
{
    if (text.size() - p < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[p + i]) != word[i])
            return false;
    return true;
}

// The end of the string whose opening quote is at p: just past its closing
// quote, or at a line break (which ends a bad string), or the text's end.
std::size_t stringEnd(std::string_view css, std::size_t p)
{
    const char quote = css[p++];
    while (p < css.size()) {
        const char c = css[p];
        if (c == quote)
            return p + 1;
        if (c == '\n' || c == '\r' || c == '\f')
            return p;
        p += c == '\\' ? 2 : 1;
    }
    return css.size();
}

void addString(std::vector<TextSpan> &urls, std::string_view css, std::size_t quoteAt, std::size_t end)
{
    std::size_t contentEnd = end;
    if (contentEnd > quoteAt + 1 && contentEnd <= css.size() && css[contentEnd - 1] == css[quoteAt])
        --contentEnd;
    if (contentEnd > quoteAt + 1)
        urls.push_back({quoteAt + 1, contentEnd - quoteAt - 1});
}

} // namespace

std::vector<TextSpan> findCssUrls(std::string_view css)
{
    std::vector<TextSpan> urls;
    std::size_t p = 0;
    const std::size_t n = css.size();
    while (p < n) {
        const char c = css[p];
        if (c == '/' && p + 1 < n && css[p + 1] == '*') {
            const std::size_t close = css.find("*/", p + 2);
            p = close == std::string_view::npos ? n : close + 2;
        } else if (c == '"' || c == '\'') {
            p = stringEnd(css, p);
        } else if (c == '@' && startsWithFolded(css, p + 1, "import")) {
            p += 7;
            while (p < n && isWhitespace(css[p]))
                ++p;
            if (p < n && (css[p] == '"' || css[p] == '\'')) {
                const std::size_t end = stringEnd(css, p);
                addString(urls, css, p, end);
                p = end;
            } // an @import url(...) is found as any url(...)
        } else if ((c == 'u' || c == 'U') && (p == 0 || !isNameChar(css[p - 1]))
                   && startsWithFolded(css, p, "url(")) {
            p += 4;
            while (p < n && isWhitespace(css[p]))
                ++p;
            if (p < n && (css[p] == '"' || css[p] == '\'')) {
                const std::size_t end = stringEnd(css, p);
                addString(urls, css, p, end);
                p = end;
            } else {
                const std::size_t start = p;
                while (p < n && css[p] != ')' && !isWhitespace(css[p]))
                    p += css[p] == '\\' ? 2 : 1;
                p = p > n ? n : p;
                if (p > start)
                    urls.push_back({start, p - start});
            }
        } else {
            ++p;
        }
    }
    return urls;
}
