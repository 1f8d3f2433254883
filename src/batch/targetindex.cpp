#include "targetindex.h"

#include <algorithm>

std::uint64_t TargetIndex::hashOf(QStringView key)
{
    // Qt's hash (of the whole key, seeded per process), widened: its top
    // bits choose the shard, its bottom bits the slot.
    const std::uint64_t hash = qHash(key, 0x9e3779b97f4a7c15ull);
    return hash * 0x9e3779b97f4a7c15ull ^ (hash >> 29);
}

std::size_t TargetIndex::KeyShard::find(std::uint64_t hash, QStringView key) const
{
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot &slot = table[i];
        if (!slot.key
            || (slot.hash == hash && slot.size == key.size()
                && std::equal(key.utf16(), key.utf16() + key.size(), slot.key)))
            return i;
    }
}

const char16_t *TargetIndex::KeyShard::keep(QStringView key)
{
    // Blocks grow with the shard, so that a shard of few keys stays small.
    constexpr qsizetype LargestBlock = 64 * 1024;
    if (blockLeft < key.size()) {
        const qsizetype size = std::max(std::min(LargestBlock, 1024 * (qsizetype(1) << std::min<std::size_t>(blocks.size(), 6))),
                                        key.size());
        blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(std::size_t(size)));
        blockEnd = blocks.back().get();
        blockLeft = size;
    }
    char16_t *const kept = blockEnd;
    std::copy(key.utf16(), key.utf16() + key.size(), kept);
    blockEnd += key.size();
    blockLeft -= key.size();
    return kept;
}

void TargetIndex::KeyShard::grow()
{
    std::vector<Slot> old(std::max<std::size_t>(64, table.size() * 2));
    old.swap(table);
    const std::size_t mask = table.size() - 1;
    for (const Slot &slot : old) {
        if (!slot.key)
            continue;
        std::size_t i = std::size_t(slot.hash) & mask;
        while (table[i].key)
            i = (i + 1) & mask;
        table[i] = slot;
    }
}

TargetIndex::Slot &TargetIndex::KeyShard::slotFor(std::uint64_t hash, QStringView key)
{
    if (2 * (used + 1) > qsizetype(table.size()))
        grow();
    return table[find(hash, key)];
}

void TargetIndex::KeyShard::fill(Slot &slot, std::uint64_t hash, QStringView key, int index)
{
    slot.hash = hash;
    slot.key = keep(key);
    slot.size = key.size();
    slot.index = index;
    ++used;
}

TargetIndex::Found TargetIndex::findOrAdd(const QString &key)
{
    const std::uint64_t hash = hashOf(key);
    KeyShard &shard = m_keys[shardOf(hash)];
    const std::lock_guard<std::mutex> lock(shard.lock);
    Slot &slot = shard.slotFor(hash, key);
    if (slot.key)
        return {slot.index, false};
    shard.fill(slot, hash, key, m_next.fetch_add(1, std::memory_order_acq_rel));
    return {slot.index, true};
}

int TargetIndex::value(const QString &key) const
{
    const std::uint64_t hash = hashOf(key);
    const KeyShard &shard = m_keys[shardOf(hash)];
    const std::lock_guard<std::mutex> lock(shard.lock);
    if (shard.table.empty())
        return -1;
    const Slot &slot = shard.table[shard.find(hash, key)];
    return slot.key ? slot.index : -1;
}
