#pragma once

#include <QtGlobal>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What links, as written, came to in one folder: a site's pages link to the
// same places from the same folder again and again, and a link found before
// costs one look here instead of resolving it again. Keys are the folder (a
// number its user gives it) and the link's bytes; values are the URLs'
// indexes. One thread's own: not shared.
class LinkMemo
{
public:
    // The index remembered for `link` in `folder`; -1 when there is none.
    int find(int folder, std::string_view link) const;
    void add(int folder, std::string_view link, int index);
    qsizetype size() const { return m_used; }
    void clear();

private:
    struct Slot
    {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0; // in m_bytes
        std::uint32_t size = 0;
        int folder = -1; // -1: free
        int index = -1;
    };
    static std::uint64_t hashOf(int folder, std::string_view link);
    std::size_t slotOf(std::uint64_t hash, int folder, std::string_view link) const;
    void grow();

    std::vector<Slot> m_table; // a power of two of them, at most half used
    qsizetype m_used = 0;
    std::string m_bytes; // the links, one after another
};
