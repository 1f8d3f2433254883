#include "crawl/crawlfrontier.h"

#include <algorithm>

CrawlFrontier::CrawlFrontier(const Limits &limits)
    : m_limits(limits)
{
}

CrawlFrontier::Offer CrawlFrontier::offer(const QUrl &url, const QString &normalised, int depth)
{
    if (settled(normalised))
        return Offer::Known;
    const bool tooDeep = m_limits.maxDepth >= 0 && depth > m_limits.maxDepth;
    const auto deep = m_tooDeep.find(normalised);
    if (deep != m_tooDeep.end()) {
        if (tooDeep)
            return Offer::Known;
        // Found again, nearer the start: read it after all, if there is room.
        m_tooDeep.erase(deep);
        --m_beyondDepth;
    } else if (tooDeep) {
        m_tooDeep.insert(normalised);
        ++m_beyondDepth;
        return Offer::BeyondDepth;
    }
    if (m_queuedTotal >= m_limits.maxPages) {
        settle(normalised, OverLimit);
        ++m_beyondPages;
        return Offer::BeyondPages;
    }
    settle(normalised, Queued);
    ++m_queuedTotal;
    ++m_queuedNow;
    m_queue[depth].push_back({normalised, urlToKeep(url)});
    return Offer::Queued;
}

bool CrawlFrontier::claim(const QString &normalised)
{
    if (const int index = m_settled.value(normalised); index >= 0) {
        State &state = m_stateOf[std::size_t(index)];
        if (state == Queued)
            return false;
        // Known only as one to check: it is read now, under the address that led here.
        --m_beyondPages;
        state = Queued;
        return true;
    }
    if (m_tooDeep.remove(normalised))
        --m_beyondDepth;
    settle(normalised, Queued);
    return true;
}

void CrawlFrontier::settle(const QString &normalised, State state)
{
    const TargetIndex::Found found = m_settled.findOrAdd(normalised);
    if (std::size_t(found.index) >= m_stateOf.size())
        m_stateOf.resize(std::size_t(found.index) + 1);
    m_stateOf[std::size_t(found.index)] = state;
}

QList<CrawlFrontier::Page> CrawlFrontier::takeQueued(qsizetype most)
{
    const qsizetype count = most < 0 ? m_queuedNow : std::min(most, m_queuedNow);
    QList<Page> pages;
    pages.reserve(count);
    while (pages.size() < count) {
        const auto shallowest = m_queue.begin();
        std::deque<Waiting> &waiting = shallowest->second;
        Waiting &page = waiting.front();
        QUrl url = page.login.isEmpty() ? QUrl(page.normalised, QUrl::StrictMode) : std::move(page.login);
        pages.append({std::move(url), std::move(page.normalised), shallowest->first});
        waiting.pop_front();
        if (waiting.empty())
            m_queue.erase(shallowest);
    }
    m_queuedNow -= count;
    return pages;
}

QUrl CrawlFrontier::urlToKeep(const QUrl &url)
{
    return url.userInfo().isEmpty() ? QUrl() : url;
}
