#include "transport/bytebudget.h"

ByteBudget::ByteBudget(qint64 limit)
    : m_limit(limit)
{
}

void ByteBudget::take(qint64 bytes)
{
    // The only thread that adds: the peak needs no exchange loop.
    const qint64 now = m_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (now > m_peak.load(std::memory_order_relaxed))
        m_peak.store(now, std::memory_order_relaxed);
}

void ByteBudget::handOver(qint64 bytes)
{
    m_handedOver.fetch_add(bytes, std::memory_order_relaxed);
}

ByteBudget::Hold ByteBudget::hold(const std::shared_ptr<ByteBudget> &budget, qint64 bytes)
{
    if (bytes <= 0)
        return {};
    return std::shared_ptr<const void>(budget.get(), [budget, bytes](const void *) { budget->release(bytes); });
}

void ByteBudget::release(qint64 bytes)
{
    m_handedOver.fetch_sub(bytes, std::memory_order_relaxed);
    m_held.fetch_sub(bytes, std::memory_order_relaxed);
    // Counted before the flag is read, and the transport thread sets the
    // flag before it reads the count: one of the two sees the other, so no
    // release goes unnoticed by a paused transfer.
    m_releases.fetch_add(1);
    if (!m_wake.load())
        return;
    const std::lock_guard lock(m_wakerLock);
    if (m_waker)
        m_waker();
}

void ByteBudget::setWaker(std::function<void()> waker)
{
    const std::lock_guard lock(m_wakerLock);
    m_waker = std::move(waker);
}
