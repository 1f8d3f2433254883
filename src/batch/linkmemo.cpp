#include "linkmemo.h"

#include <QByteArrayView>
#include <QHashFunctions>

std::uint64_t LinkMemo::hashOf(int folder, std::string_view link)
{
    return qHash(QByteArrayView(link.data(), qsizetype(link.size())), std::size_t(folder) * 0x9e3779b97f4a7c15ull);
}

std::size_t LinkMemo::slotOf(std::uint64_t hash, int folder, std::string_view link) const
{
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_table[i];
        if (slot.folder < 0
            || (slot.hash == hash && slot.folder == folder
                && std::string_view(m_bytes).substr(slot.offset, slot.size) == link))
            return i;
    }
}

int LinkMemo::find(int folder, std::string_view link) const
{
    if (m_table.empty())
        return -1;
    const Slot &slot = m_table[slotOf(hashOf(folder, link), folder, link)];
    return slot.folder < 0 ? -1 : slot.index;
}

void LinkMemo::add(int folder, std::string_view link, int index)
{
    if (2 * (m_used + 1) > qsizetype(m_table.size()))
        grow();
    const std::uint64_t hash = hashOf(folder, link);
    Slot &slot = m_table[slotOf(hash, folder, link)];
    if (slot.folder < 0) {
        slot.hash = hash;
        slot.offset = std::uint32_t(m_bytes.size());
        slot.size = std::uint32_t(link.size());
        slot.folder = folder;
        m_bytes.append(link);
        ++m_used;
    }
    slot.index = index;
}

void LinkMemo::clear()
{
    m_table.clear();
    m_bytes.clear();
    m_used = 0;
}

void LinkMemo::grow()
{
    std::vector<Slot> old(std::max<std::size_t>(1024, m_table.size() * 2));
    old.swap(m_table);
    const std::size_t mask = m_table.size() - 1;
    for (const Slot &slot : old) {
        if (slot.folder < 0)
            continue;
        std::size_t i = std::size_t(slot.hash) & mask;
        while (m_table[i].folder >= 0)
            i = (i + 1) & mask;
        m_table[i] = slot;
    }
}
