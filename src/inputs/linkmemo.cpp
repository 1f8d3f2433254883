#include "inputs/linkmemo.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <algorithm>

std::uint64_t LinkMemo::hashOf(std::string_view link)
{
    return qHash(QByteArrayView(link.data(), qsizetype(link.size())), 0x9e3779b97f4a7c15ull);
}

std::size_t LinkMemo::slotOf(std::uint64_t hash, std::string_view link) const
{
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_table[i];
        if (slot.index < 0
            || (slot.hash == hash && std::string_view(m_bytes).substr(slot.offset, slot.size) == link))
            return i;
    }
}

int LinkMemo::find(std::string_view link) const
{
    if (m_table.empty())
        return -1;
    return m_table[slotOf(hashOf(link), link)].index;
}

void LinkMemo::add(std::string_view link, int index)
{
    if (2 * (m_used + 1) > qsizetype(m_table.size()))
        grow();
    const std::uint64_t hash = hashOf(link);
    Slot &slot = m_table[slotOf(hash, link)];
    if (slot.index < 0) {
        slot.hash = hash;
        slot.offset = std::uint32_t(m_bytes.size());
        slot.size = std::uint32_t(link.size());
        m_bytes.append(link);
        ++m_used;
    }
    slot.index = index;
}

void LinkMemo::clear()
{
    // A small table is kept for the next folder; a large one, left by a
    // folder of many links, is not cleared slot by slot for each document.
    if (m_table.size() > 16384)
        m_table = {};
    else
        std::fill(m_table.begin(), m_table.end(), Slot());
    m_bytes.clear();
    m_used = 0;
}

void LinkMemo::grow()
{
    std::vector<Slot> old(std::max<std::size_t>(256, m_table.size() * 2));
    old.swap(m_table);
    const std::size_t mask = m_table.size() - 1;
    for (const Slot &slot : old) {
        if (slot.index < 0)
            continue;
        std::size_t i = std::size_t(slot.hash) & mask;
        while (m_table[i].index >= 0)
            i = (i + 1) & mask;
        m_table[i] = slot;
    }
}
