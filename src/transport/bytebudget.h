#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The bytes of answer bodies a run holds at once, under one limit: those
// arriving for transfers under way, counted on the transport thread as they
// are kept, and those of the bodies transfers have ended with, until the
// last copy of each is let go of, wherever that is (the scheduler's result,
// a page waiting for a thread to read it). A hostile site that answers
// every request with a large page so costs the run no more than the limit
// (ByteGate pauses the transfers that would go past it). Thread-safe.
class ByteBudget
{
public:
    static constexpr qint64 DefaultLimit = qint64(256) << 20;

    // A body's bytes, counted until the last copy of the hold goes: it is
    // copied and dropped along with the body it stands for.
    using Hold = std::shared_ptr<const void>;

    explicit ByteBudget(qint64 limit = DefaultLimit);
    ByteBudget(const ByteBudget &) = delete;
    ByteBudget &operator=(const ByteBudget &) = delete;

    qint64 limit() const { return m_limit; }
    qint64 held() const { return m_held.load(std::memory_order_relaxed); }
    // Of held(): the bytes of bodies whose transfers have ended.
    qint64 handedOver() const { return m_handedOver.load(std::memory_order_relaxed); }
    // The most held at once so far.
    qint64 peak() const { return m_peak.load(std::memory_order_relaxed); }
    // Goes up by one with each release.
    quint64 releases() const { return m_releases.load(); }

    // On the transport thread only: bytes kept for a transfer under way.
    void take(qint64 bytes);
    // A transfer ended or was stopped: its bytes are now its body's, held
    // until hold()'s last copy goes.
    void handOver(qint64 bytes);
    // The hold on the bytes a transfer handed over; empty for none. The
    // budget stays as long as any hold on it does.
    static Hold hold(const std::shared_ptr<ByteBudget> &budget, qint64 bytes);

    // Called, from whichever thread lets bytes go, after each release while
    // wakeOnRelease(true) is in force: the transport thread, which may have
    // a paused transfer to go on with. Set before transfers start, and
    // cleared (empty) before whatever it calls goes away.
    void setWaker(std::function<void()> waker);
    void wakeOnRelease(bool wake) { m_wake.store(wake); }

private:
    void release(qint64 bytes);

    const qint64 m_limit;
    std::atomic<qint64> m_held{0};
    std::atomic<qint64> m_handedOver{0};
    std::atomic<qint64> m_peak{0}; // written by the transport thread only
    std::atomic<quint64> m_releases{0};
    std::atomic<bool> m_wake{false};
    std::mutex m_wakerLock;
    std::function<void()> m_waker;
};
