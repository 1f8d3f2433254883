#include "transport/bytegate.h"

#include <algorithm>

ByteGate::ByteGate(std::shared_ptr<ByteBudget> budget)
    : m_budget(std::move(budget))
{
}

bool ByteGate::admit(CURL *easy, qint64 bodyLimit, qint64 bytes)
{
    auto [entry, added] = m_holdings.try_emplace(easy);
    Holding &mine = entry->second;
    if (added) {
        mine.bodyLimit = bodyLimit;
        m_largestLimit = std::max(m_largestLimit, bodyLimit);
        if (!m_leader) {
            m_leader = easy;
            m_leading = &mine;
        }
    }
    if (!fits(easy, bytes)) {
        // Bytes released after the budget was read would go unnoticed: the
        // count of releases is read first, and the budget once more.
        const quint64 releases = m_budget->releases();
        if (!fits(easy, bytes)) {
            pause(mine, bytes, releases);
            return false;
        }
    }
    m_budget->take(bytes);
    mine.held += bytes;
    if (mine.held > m_leading->held) {
        m_leader = easy;
        m_leading = &mine;
    }
    return true;
}

bool ByteGate::fits(CURL *easy, qint64 bytes) const
{
    const qint64 held = m_budget->held() + bytes;
    if (easy == m_leader) {
        // With no body handed over, no release is coming: it goes on.
        return held <= m_budget->limit() || m_budget->handedOver() == 0;
    }
    const qint64 leaderRoom = std::max<qint64>(m_largestLimit - m_leading->held, 0);
    return held + leaderRoom <= m_budget->limit();
}

void ByteGate::pause(Holding &holding, qint64 bytes, quint64 releasesSeen)
{
    holding.refused = bytes;
    if (holding.paused)
        return;
    holding.paused = true;
    // The first one paused since the others were looked at sets what they
    // are judged against: a release after it may let any of them go on.
    if (m_paused++ == 0) {
        m_releasesSeen = releasesSeen;
        m_endedSince = false;
    }
}

void ByteGate::ended(CURL *easy)
{
    const auto found = m_holdings.find(easy);
    if (found == m_holdings.end())
        return;
    const Holding holding = found->second;
    m_holdings.erase(found);
    m_budget->handOver(holding.held);
    if (holding.paused)
        --m_paused;
    if (m_paused > 0)
        m_endedSince = true;
    if (easy == m_leader || holding.bodyLimit == m_largestLimit)
        recount();
}

void ByteGate::recount()
{
    m_leader = nullptr;
    m_leading = nullptr;
    m_largestLimit = 0;
    for (const auto &[easy, holding] : m_holdings) {
        m_largestLimit = std::max(m_largestLimit, holding.bodyLimit);
        if (!m_leading || holding.held > m_leading->held) {
            m_leader = easy;
            m_leading = &holding;
        }
    }
}

bool ByteGate::mayResume() const
{
    return m_paused > 0 && (m_endedSince || m_budget->releases() != m_releasesSeen);
}

std::vector<CURL *> ByteGate::resumable()
{
    m_releasesSeen = m_budget->releases();
    m_endedSince = false;
    std::vector<std::pair<qint64, CURL *>> paused;
    for (const auto &[easy, holding] : m_holdings) {
        if (holding.paused)
            paused.emplace_back(holding.held, easy);
    }
    std::sort(paused.begin(), paused.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<CURL *> going;
    for (const auto &[held, easy] : paused) {
        Holding &holding = m_holdings.at(easy);
        if (!fits(easy, holding.refused))
            continue;
        holding.paused = false;
        --m_paused;
        going.push_back(easy);
    }
    return going;
}
