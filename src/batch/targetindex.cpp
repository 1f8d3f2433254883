#include "targetindex.h"

std::size_t TargetIndex::shardOf(const QString &key)
{
    // A hash of its own (FNV-1a over the last characters, where URLs of one
    // site differ), not the one the shard's table uses with its seed: the
    // shards split the keys, the tables split them again.
    std::uint32_t hash = 2166136261u;
    const qsizetype from = std::max<qsizetype>(0, key.size() - 16);
    for (qsizetype i = from; i < key.size(); ++i)
        hash = (hash ^ key.at(i).unicode()) * 16777619u;
    return hash % Shards;
}

TargetIndex::Found TargetIndex::findOrAdd(const QString &key)
{
    KeyShard &shard = m_keys[shardOf(key)];
    const std::lock_guard<std::mutex> lock(shard.lock);
    const auto known = shard.byKey.constFind(key);
    if (known != shard.byKey.cend())
        return {*known, false};
    const int index = m_next.fetch_add(1, std::memory_order_acq_rel);
    shard.byKey.insert(key, index);
    return {index, true};
}

int TargetIndex::value(const QString &key) const
{
    const KeyShard &shard = m_keys[shardOf(key)];
    const std::lock_guard<std::mutex> lock(shard.lock);
    return shard.byKey.value(key, -1);
}
