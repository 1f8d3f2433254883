#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Work on a stream of items off the owner's thread, handed over in batches
// both ways. A worker takes the items waiting one after another until none
// is left; one more is started only when fewer are at work than may be and
// the work waiting calls for it (see Backlog): a light stream is worked on
// by one thread, and the threads, with what each keeps, are as many as the
// work needs, not as the machine has cores. The items done wait for the
// owner's thread, which is told once (ready() is queued to it) and then takes
// all that are done by the time it looks; while more items wait, it is told
// only every few. So a busy owner takes many at a time, and a stream of
// small items costs a wake-up for each batch, not two for each item.
//
// An item whose work throws is let go of, and the owner's thread gets the
// exception from takeDone(); the other items go on.
template<class Item>
class BatchWorkers
{
public:
    // When one more worker is started: once the items waiting weigh more
    // than perWorker for each worker at work (an item weighs weight(item),
    // or 1 without it). The default starts one for every item that waits.
    // A worker is always started when none is at work.
    struct Backlog
    {
        qsizetype perWorker = 0;
        std::function<qsizetype(const Item &)> weight;
    };

    // work runs on a worker thread; ready on the owner's thread, when
    // takeDone() has something to give.
    BatchWorkers(int threads, QObject *owner, std::function<void(Item &)> work, std::function<void()> ready,
                 Backlog backlog = {})
        : m_threads(std::max(1, threads))
        , m_owner(owner)
        , m_work(std::move(work))
        , m_ready(std::move(ready))
        , m_backlog(std::move(backlog))
    {
        m_pool.setMaxThreadCount(m_threads);
    }

    // Waits for the workers; items not done are dropped.
    ~BatchWorkers()
    {
        {
            const QMutexLocker lock(&m_lock);
            m_waiting.clear();
            m_waitingWeight = 0;
        }
        m_pool.waitForDone();
    }

    BatchWorkers(const BatchWorkers &) = delete;
    BatchWorkers &operator=(const BatchWorkers &) = delete;

    void add(Item item)
    {
        const qsizetype weight = weightOf(item);
        const QMutexLocker lock(&m_lock);
        m_waiting.push_back({std::move(item), weight});
        m_waitingWeight += weight;
        ++m_given;
        if (m_working == 0 || (m_working < m_threads && m_waitingWeight > m_working * m_backlog.perWorker)) {
            ++m_working;
            m_pool.start([this] { drain(); });
        }
    }

    // The items done since the last call, in the order they were done. When
    // the work of an item threw since, that is thrown instead (the first of
    // them, if several did: they all count as taken back), and the items
    // done wait for the next call.
    std::vector<Item> takeDone()
    {
        QMutexLocker lock(&m_lock);
        if (m_failure) {
            const std::exception_ptr failure = std::exchange(m_failure, nullptr);
            m_given -= std::exchange(m_failed, 0);
            m_readyQueued = false;
            if (!m_done.empty())
                tellOwner();
            lock.unlock();
            std::rethrow_exception(failure);
        }
        std::vector<Item> done = std::move(m_done);
        m_done = {};
        m_readyQueued = false;
        m_given -= qsizetype(done.size());
        return done;
    }

    // Items given and not taken back yet.
    qsizetype pending() const
    {
        const QMutexLocker lock(&m_lock);
        return m_given;
    }

private:
    static constexpr qsizetype BatchSize = 16;

    struct Waiting
    {
        Item item;
        qsizetype weight;
    };

    void drain()
    {
        QMutexLocker lock(&m_lock);
        while (!m_waiting.empty()) {
            std::optional<Item> item(std::move(m_waiting.front().item));
            m_waitingWeight -= m_waiting.front().weight;
            m_waiting.pop_front();
            lock.unlock();
            std::exception_ptr failure;
            try {
                m_work(*item);
            } catch (...) {
                // Thrown into the pool's thread, it would end the process.
                failure = std::current_exception();
                item.reset(); // let go of here, not under the lock
            }
            lock.relock();
            if (failure) {
                ++m_failed;
                if (!m_failure)
                    m_failure = std::move(failure);
            } else {
                m_done.push_back(std::move(*item));
            }
            // While more wait, the owner hears of a few done at a time.
            if (!m_readyQueued && (m_failure || m_waiting.empty() || qsizetype(m_done.size()) >= BatchSize))
                tellOwner();
        }
        --m_working;
    }

    qsizetype weightOf(const Item &item) const { return m_backlog.weight ? m_backlog.weight(item) : 1; }

    // Under m_lock.
    void tellOwner()
    {
        m_readyQueued = true;
        // Dropped with the owner: this object is the owner's.
        QMetaObject::invokeMethod(m_owner, [this] { m_ready(); }, Qt::QueuedConnection);
    }

    const int m_threads;
    QObject *const m_owner;
    const std::function<void(Item &)> m_work;
    const std::function<void()> m_ready;
    const Backlog m_backlog;
    mutable QMutex m_lock;
    std::deque<Waiting> m_waiting;
    qsizetype m_waitingWeight = 0; // of m_waiting
    std::vector<Item> m_done;
    std::exception_ptr m_failure; // the first thrown and not handed over yet
    qsizetype m_failed = 0;       // items whose work threw, not handed over yet
    qsizetype m_given = 0;        // added and not taken back
    int m_working = 0;            // workers started and not finished
    bool m_readyQueued = false;
    // Last: its threads end before the rest goes.
    QThreadPool m_pool;
};
