#pragma once

#include <QString>
#include <QUrl>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

// The run's distinct URLs by key, for the threads that read documents and
// add what they find at once: split by the key's hash into shards, each with
// its own lock, so that they seldom wait for one another. An index once given
// stands for its key for the whole run; the caller keeps what it stands for,
// in a list by index.
class TargetIndex
{
public:
    struct Found
    {
        int index;
        bool added; // new: the caller stores the target under this index
    };

    // The key's index, given now (the next unused one) when the key is new.
    Found findOrAdd(QStringView key);
    // The same for many keys, in their order, into found (as many); faster
    // than one by one (see values()).
    void findOrAdd(std::span<const QStringView> keys, std::span<Found> found);
    // The key's index; -1 when it has none.
    int value(const QString &key) const;
    // The same for many keys, into indexes (as many): faster than one by
    // one, as the table is far larger than the processor's caches and the
    // keys' places are asked of memory together.
    void values(std::span<const QString> keys, std::span<int> indexes) const;
    // How many indexes have been given.
    int size() const { return m_next.load(std::memory_order_acquire); }
    // How many addresses have been given.
    int addressCount() const { return m_nextAddress.load(std::memory_order_acquire); }

    // One address (a URL without its fragment) as its targets share it: the
    // first target with that address sets it, the others take its memory.
    struct Address
    {
        QString text;
        QUrl url;
        int id = -1; // from 0, in the order addresses were added
    };
    // The address stored for `text`; when there is none yet, `make()` (run
    // under the lock) gives its text and URL, and it is stored with the next
    // id.
    template<class Make>
    Address address(QStringView text, const Make &make)
    {
        const std::uint64_t hash = hashOf(text);
        AddressShard &shard = m_addresses[shardOf(hash)];
        const std::lock_guard<std::mutex> lock(shard.keys.lock);
        Slot &slot = shard.keys.slotFor(hash, text);
        if (slot.key)
            return shard.addresses[std::size_t(slot.index)];
        Address made = make();
        made.id = m_nextAddress.fetch_add(1, std::memory_order_acq_rel);
        shard.keys.fill(slot, hash, text, int(shard.addresses.size()));
        shard.addresses.push_back(made);
        return made;
    }

private:
    static constexpr std::size_t Shards = 64;
    static std::size_t shardOf(std::uint64_t hash) { return std::size_t(hash >> 58); } // the top 6 bits

    // One shard's keys: open addressing over a table of slots that hold each key's
    // full hash beside where its characters are, so that a probe reads one
    // slot and, nearly always, only the key it is after. The characters lie
    // in blocks that never move, each in Latin-1 when it can be.
    struct Slot
    {
        std::uint64_t hash = 0;
        const char *key = nullptr; // null: free
        std::int32_t size = 0; // in characters; below zero: UTF-16, else Latin-1
        int index = -1;
    };
    struct KeyShard
    {
        mutable std::mutex lock;
        std::vector<Slot> table; // a power of two of them, at most half used
        qsizetype used = 0;
        std::vector<std::unique_ptr<char16_t[]>> blocks;
        qsizetype blockLeft = 0; // in bytes
        char *blockEnd = nullptr;

        static bool sameKey(const Slot &slot, QStringView key);
        // The key's slot, or the free one where it would go; the table is not empty.
        std::size_t find(std::uint64_t hash, QStringView key) const;
        // The same, with room made for a key to be added there.
        Slot &slotFor(std::uint64_t hash, QStringView key);
        // Adds the key in its free slot.
        void fill(Slot &slot, std::uint64_t hash, QStringView key, int index);
        // A copy of the key that lasts with the shard: one byte a character
        // when every character fits in Latin-1, as URLs' nearly always do,
        // two otherwise. Its size for a slot in *size.
        const char *keep(QStringView key, std::int32_t *size);
        void grow();
    };
    static std::uint64_t hashOf(QStringView key);
    int valueOf(std::uint64_t hash, QStringView key) const;
    Found findOrAdd(std::uint64_t hash, QStringView key);
    // Asks memory for the home slots of keys with these hashes, then for the
    // characters of the keys they hold: see values().
    void prefetch(const std::uint64_t *hashes, std::size_t count) const;
    // Calls visit(i, hash of keys[i]) for every key, a group at a time, each
    // group's memory asked for (prefetch()) before any of it is visited.
    template<class Key, class Visit>
    void inGroups(std::span<const Key> keys, Visit visit) const;
    struct AddressShard
    {
        KeyShard keys; // its index: in addresses
        std::vector<Address> addresses;
    };
    std::array<KeyShard, Shards> m_keys;
    std::array<AddressShard, Shards> m_addresses;
    std::atomic<int> m_next{0};
    std::atomic<int> m_nextAddress{0};
};
