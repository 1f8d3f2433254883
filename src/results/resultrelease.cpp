#include "results/resultrelease.h"

ResultRelease::ResultRelease(bool completionOrder, Calls calls)
    : m_completionOrder(completionOrder)
    , m_calls(std::move(calls))
{
}

void ResultRelease::start(int entries)
{
    m_done.assign(std::size_t(entries), false);
    m_held.clear();
    m_next = 0;
    m_doneCount = 0;
}

void ResultRelease::markDone(int entry)
{
    if (!m_done[std::size_t(entry)])
        ++m_doneCount;
    m_done[std::size_t(entry)] = true;
}

void ResultRelease::giveOut(int entry, const CheckResult &result)
{
    m_calls.publish(result);
    m_calls.letGo(entry);
}

void ResultRelease::settled(int entry, CheckResult result)
{
    markDone(entry);
    if (m_completionOrder) {
        giveOut(entry, result);
    } else if (entry == m_next) {
        ++m_next; // next in order: given out now, not held
        giveOut(entry, result);
    } else {
        m_held.insert(entry, std::move(result));
    }
}

void ResultRelease::done(int entry)
{
    if (m_completionOrder || entry == m_next)
        return settled(entry, m_calls.make(entry));
    markDone(entry);
}

void ResultRelease::release()
{
    while (m_next < int(m_done.size()) && m_done[std::size_t(m_next)]) {
        const int entry = m_next++;
        if (!m_completionOrder) // else given out when it settled
            giveOutDone(entry);
    }
}

void ResultRelease::giveOutDone(int entry)
{
    const auto held = m_held.find(entry);
    if (held == m_held.end()) {
        giveOut(entry, m_calls.make(entry));
    } else {
        giveOut(entry, *held);
        m_held.erase(held);
    }
}

void ResultRelease::releaseDone()
{
    release();
    // In completion order each was given out as it was done.
    for (int entry = m_next; !m_completionOrder && entry < int(m_done.size()); ++entry) {
        if (m_done[std::size_t(entry)])
            giveOutDone(entry);
    }
    m_next = int(m_done.size());
}
