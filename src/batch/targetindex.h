#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <array>
#include <atomic>
#include <mutex>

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
    Found findOrAdd(const QString &key);
    // The key's index; -1 when it has none.
    int value(const QString &key) const;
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
    Address address(const QString &text, const Make &make)
    {
        AddressShard &shard = m_addresses[shardOf(text)];
        const std::lock_guard<std::mutex> lock(shard.lock);
        const auto known = shard.byText.constFind(text);
        if (known != shard.byText.cend())
            return *known;
        Address made = make();
        made.id = m_nextAddress.fetch_add(1, std::memory_order_acq_rel);
        shard.byText.insert(made.text, made);
        return made;
    }

private:
    static constexpr std::size_t Shards = 64;
    static std::size_t shardOf(const QString &key);

    struct KeyShard
    {
        mutable std::mutex lock;
        QHash<QString, int> byKey;
    };
    struct AddressShard
    {
        std::mutex lock;
        QHash<QString, Address> byText;
    };
    std::array<KeyShard, Shards> m_keys;
    std::array<AddressShard, Shards> m_addresses;
    std::atomic<int> m_next{0};
    std::atomic<int> m_nextAddress{0};
};
