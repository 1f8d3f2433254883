#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Where, in the source of one block, the parser's nodes were written. cmark
// gives no position to bare URLs and wrong columns on some continuation
// lines, so nodes are found again in the text, in document order: each find
// starts at the cursor, past what was found before. The bytes searched add up
// to a few times the block's size at most, however many nodes it has.
class SearchWindow
{
public:
    SearchWindow() = default;
    SearchWindow(std::string_view text, std::size_t begin, std::size_t end);

    std::size_t begin() const { return m_begin; }
    std::size_t end() const { return m_end; }
    std::size_t cursor() const { return m_cursor; }
    bool contains(std::size_t offset) const { return offset >= m_begin && offset < m_end; }
    void moveCursorTo(std::size_t offset);

    // The offset of `url` written as a link destination ("](url", "](<url",
    // with white space after the parenthesis) in [max(from, cursor), to);
    // the cursor moves past it.
    std::optional<std::size_t> findDestination(std::string_view url, std::size_t from,
                                               std::size_t to);
    // The offset of `literal` in [max(from, cursor), to); the cursor moves
    // past it.
    std::optional<std::size_t> findLiteral(std::string_view literal, std::size_t from,
                                           std::size_t to);

private:
    // The range a search may look at, charged to the budget.
    std::string_view range(std::size_t from, std::size_t to);
    // Whether r holds needle at p, the bytes compared charged to the budget.
    bool matchesAt(std::string_view r, std::size_t p, std::string_view needle);
    // r.find(needle), every comparison charged; needle is not empty.
    std::size_t find(std::string_view r, std::string_view needle);

    std::string_view m_text;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t m_cursor = 0;
    std::size_t m_budget = 0;
};
