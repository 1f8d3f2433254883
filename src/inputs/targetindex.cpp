#include "inputs/targetindex.h"

#include <algorithm>
#include <cstring>

std::uint64_t TargetIndex::hashOf(QStringView key)
{
    // Qt's hash (of the whole key, seeded per process), widened: its top
    // bits choose the shard, its bottom bits the slot.
    const std::uint64_t hash = qHash(key, 0x9e3779b97f4a7c15ull);
    return hash * 0x9e3779b97f4a7c15ull ^ (hash >> 29);
}

bool TargetIndex::KeyShard::sameKey(const Slot &slot, QStringView key)
{
    if (slot.size >= 0)
        return slot.size == key.size() && QLatin1StringView(slot.key, slot.size) == key;
    return -slot.size == key.size()
           && std::memcmp(slot.key, key.utf16(), std::size_t(key.size()) * sizeof(char16_t)) == 0;
}

std::size_t TargetIndex::KeyShard::find(std::uint64_t hash, QStringView key) const
{
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot &slot = table[i];
        if (!slot.key || (slot.hash == hash && sameKey(slot, key)))
            return i;
    }
}

const char *TargetIndex::KeyShard::keep(QStringView key, std::int32_t *size)
{
    const bool latin1 = QtPrivate::isLatin1(key);
    const qsizetype bytes = latin1 ? key.size() : 2 * key.size();
    // A UTF-16 key starts on an even byte.
    const qsizetype pad = !latin1 && (reinterpret_cast<std::uintptr_t>(blockEnd) & 1) ? 1 : 0;
    // Blocks grow with the shard, so that a shard of few keys stays small.
    constexpr qsizetype LargestBlock = 64 * 1024; // in characters of two bytes
    if (blockLeft < pad + bytes) {
        const qsizetype units
            = std::max(std::min(LargestBlock, 1024 * (qsizetype(1) << std::min<std::size_t>(blocks.size(), 6))), key.size());
        blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(std::size_t(units)));
        blockEnd = reinterpret_cast<char *>(blocks.back().get());
        blockLeft = 2 * units;
    } else {
        blockEnd += pad;
        blockLeft -= pad;
    }
    char *const kept = blockEnd;
    if (latin1) {
        for (qsizetype i = 0; i < key.size(); ++i)
            kept[i] = char(key[i].unicode());
    } else {
        std::memcpy(kept, key.utf16(), std::size_t(bytes));
    }
    blockEnd += bytes;
    blockLeft -= bytes;
    *size = latin1 ? std::int32_t(key.size()) : -std::int32_t(key.size());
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
    slot.key = keep(key, &slot.size);
    slot.index = index;
    ++used;
}

TargetIndex::Found TargetIndex::findOrAdd(QStringView key)
{
    return findOrAdd(hashOf(key), key);
}

void TargetIndex::findOrAdd(std::span<const QStringView> keys, std::span<Found> found)
{
    Q_ASSERT(found.size() >= keys.size());
    inGroups(keys, [&](std::size_t i, std::uint64_t hash) { found[i] = findOrAdd(hash, keys[i]); });
}

TargetIndex::Found TargetIndex::findOrAdd(std::uint64_t hash, QStringView key)
{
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
    return valueOf(hashOf(key), key);
}

void TargetIndex::values(std::span<const QString> keys, std::span<int> indexes) const
{
    Q_ASSERT(indexes.size() >= keys.size());
    inGroups(keys, [&](std::size_t i, std::uint64_t hash) { indexes[i] = valueOf(hash, keys[i]); });
}

template<class Key, class Visit>
void TargetIndex::inGroups(std::span<const Key> keys, Visit visit) const
{
    constexpr std::size_t Group = 16;
    std::array<std::uint64_t, Group> hashes;
    for (std::size_t first = 0; first < keys.size(); first += Group) {
        const std::size_t count = std::min(Group, keys.size() - first);
        for (std::size_t i = 0; i < count; ++i)
            hashes[i] = hashOf(keys[first + i]);
        prefetch(hashes.data(), count);
        for (std::size_t i = 0; i < count; ++i)
            visit(first + i, hashes[i]);
    }
}

void TargetIndex::prefetch(const std::uint64_t *hashes, std::size_t count) const
{
    // A group of keys at a time: first each one's home slot is asked for,
    // then the characters of the key that slot holds; by the time each is
    // looked up, its memory is nearly always there, and the group waited
    // for memory once instead of twice a key.
    for (std::size_t i = 0; i < count; ++i) {
        const KeyShard &shard = m_keys[shardOf(hashes[i])];
        const std::lock_guard<std::mutex> lock(shard.lock);
        if (!shard.table.empty())
            __builtin_prefetch(&shard.table[std::size_t(hashes[i]) & (shard.table.size() - 1)]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const KeyShard &shard = m_keys[shardOf(hashes[i])];
        const std::lock_guard<std::mutex> lock(shard.lock);
        if (shard.table.empty())
            continue;
        const Slot &slot = shard.table[std::size_t(hashes[i]) & (shard.table.size() - 1)];
        if (slot.key && slot.hash == hashes[i])
            __builtin_prefetch(slot.key);
    }
}

int TargetIndex::valueOf(std::uint64_t hash, QStringView key) const
{
    const KeyShard &shard = m_keys[shardOf(hash)];
    const std::lock_guard<std::mutex> lock(shard.lock);
    if (shard.table.empty())
        return -1;
    const Slot &slot = shard.table[shard.find(hash, key)];
    return slot.key ? slot.index : -1;
}
