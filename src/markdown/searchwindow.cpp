#include "markdown/searchwindow.h"

#include <algorithm>

SearchWindow::SearchWindow(std::string_view text, std::size_t begin, std::size_t end)
    : m_text(text)
    , m_begin(std::min(begin, text.size()))
    , m_end(std::clamp(end, m_begin, text.size()))
    , m_cursor(m_begin)
    , m_budget(4 * (m_end - m_begin) + 4096)
{
}

void SearchWindow::moveCursorTo(std::size_t offset)
{
    m_cursor = std::clamp(offset, m_cursor, m_end);
}

std::string_view SearchWindow::range(std::size_t from, std::size_t to)
{
    from = std::max({from, m_cursor, m_begin});
    to = std::min({to, m_end, from + m_budget});
    if (from >= to)
        return {};
    m_budget -= to - from;
    return m_text.substr(from, to - from);
}

bool SearchWindow::matchesAt(std::string_view r, std::size_t p, std::string_view needle)
{
    if (p >= r.size())
        return false;
    const std::size_t compared = std::min(needle.size(), r.size() - p);
    if (compared > m_budget) {
        m_budget = 0;
        return false;
    }
    m_budget -= compared;
    return r.compare(p, needle.size(), needle) == 0;
}

std::size_t SearchWindow::find(std::string_view r, std::string_view needle)
{
    for (std::size_t p = r.find(needle.front()); p != std::string_view::npos && m_budget > 0;
         p = r.find(needle.front(), p + 1))
        if (matchesAt(r, p, needle))
            return p;
    return std::string_view::npos;
}

std::optional<std::size_t> SearchWindow::findDestination(std::string_view url, std::size_t from,
                                                         std::size_t to)
{
    const std::string_view r = range(from, to);
    if (url.empty() || r.empty())
        return std::nullopt;
    const std::size_t base = std::size_t(r.data() - m_text.data());
    for (std::size_t p = r.find("]("); p != std::string_view::npos; p = r.find("](", p + 1)) {
        std::size_t q = p + 2;
        while (q < r.size() && (r[q] == ' ' || r[q] == '\t' || r[q] == '\n' || r[q] == '\r'))
            ++q;
        if (q < r.size() && r[q] == '<')
            ++q;
        if (matchesAt(r, q, url)) {
            moveCursorTo(base + q + url.size());
            return base + q;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> SearchWindow::findLiteral(std::string_view literal, std::size_t from,
                                                     std::size_t to)
{
    const std::string_view r = range(from, to);
    if (literal.empty() || r.empty())
        return std::nullopt;
    const std::size_t p = find(r, literal);
    if (p == std::string_view::npos)
        return std::nullopt;
    const std::size_t base = std::size_t(r.data() - m_text.data());
    moveCursorTo(base + p + literal.size());
    return base + p;
}
