#include "crawlfrontier.h"

#include <algorithm>

CrawlFrontier::CrawlFrontier(const Limits &limits)
    : m_limits(limits)
{
}

CrawlFrontier::Offer CrawlFrontier::offer(const QUrl &url, const QString &normalised, int depth)
{
    const auto known = m_known.find(normalised);
    const bool tooDeep = m_limits.maxDepth >= 0 && depth > m_limits.maxDepth;
    if (known != m_known.end()) {
        if (*known == Queued || *known == OverLimit)
            return Offer::Known;
        if (tooDeep)
            return Offer::Known;
        // Found again, nearer the start: read it after all, if there is room.
        if (m_queuedTotal >= m_limits.maxPages) {
            --m_beyondDepth;
            ++m_beyondPages;
            *known = OverLimit;
            return Offer::BeyondPages;
        }
        --m_beyondDepth;
        *known = Queued;
    } else if (tooDeep) {
        m_known.insert(normalised, TooDeep);
        ++m_beyondDepth;
        return Offer::BeyondDepth;
    } else if (m_queuedTotal >= m_limits.maxPages) {
        m_known.insert(normalised, OverLimit);
        ++m_beyondPages;
        return Offer::BeyondPages;
    } else {
        m_known.insert(normalised, Queued);
    }
    ++m_queuedTotal;
    ++m_queuedNow;
    m_queue[depth].push_back({normalised, urlToKeep(url)});
    return Offer::Queued;
}

bool CrawlFrontier::claim(const QString &normalised)
{
    const auto known = m_known.find(normalised);
    if (known == m_known.end()) {
        m_known.insert(normalised, Queued);
        return true;
    }
    if (*known == Queued)
        return false;
    // Known only as one to check: it is read now, under the address that led here.
    if (*known == TooDeep)
        --m_beyondDepth;
    else
        --m_beyondPages;
    *known = Queued;
    return true;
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
