#include "html/srcset.h"

namespace {

bool isWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

} // namespace

std::vector<TextSpan> splitSrcset(std::string_view value)
{
    std::vector<TextSpan> urls;
    std::size_t p = 0;
    const std::size_t n = value.size();
    for (;;) {
        while (p < n && (isWhitespace(value[p]) || value[p] == ','))
            ++p;
        if (p >= n)
            return urls;
        const std::size_t start = p;
        while (p < n && !isWhitespace(value[p]))
            ++p;
        std::size_t end = p;
        if (value[end - 1] == ',') {
            // A URL ending in commas has no descriptors; the commas end it.
            while (end > start && value[end - 1] == ',')
                --end;
        } else {
            // Descriptors run to the next comma outside parentheses.
            bool inParentheses = false;
            for (; p < n; ++p) {
                const char c = value[p];
                if (inParentheses) {
                    if (c == ')')
                        inParentheses = false;
                } else if (c == '(') {
                    inParentheses = true;
                } else if (c == ',') {
                    ++p;
                    break;
                }
            }
        }
        if (end > start)
            urls.push_back({start, end - start});
    }
}
