#pragma once

#include <QtGlobal>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What links, as written, came to in one folder: a site's pages link to the
// same places from the same folder again and again, and a link found before
// costs one look here instead of resolving it again. Keys are the links'
// bytes, values the URLs' indexes; its user clears it for another folder,
// which keeps it small enough to stay in the processor's cache. One
// thread's own: not shared.
class LinkMemo
{
public:
    // The index remembered for `link`; -1 when there is none.
    int find(std::string_view link) const;
    void add(std::string_view link, int index);
    qsizetype size() const { return m_used; }
    void clear();

private:
    struct Slot
    {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0; // in m_bytes
        std::uint32_t size = 0;
        int index = -1; // -1: free
    };
    static std::uint64_t hashOf(std::string_view link);
    std::size_t slotOf(std::uint64_t hash, std::string_view link) const;
    void grow();

    std::vector<Slot> m_table; // a power of two of them, at most half used
    qsizetype m_used = 0;
    std::string m_bytes; // the links, one after another
};
