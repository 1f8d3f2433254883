#include "crawl/robotsgate.h"

#include "schedule/checkscheduler.h"

#include <algorithm>

namespace {

// The longest wait between two requests a Crawl-delay may ask for.
constexpr qint64 MaxCrawlDelayMs = 60000;

} // namespace

RobotsGate::RobotsGate(CheckScheduler &scheduler, QByteArray productToken)
    : m_scheduler(scheduler)
    , m_store(std::move(productToken))
{
}

RobotsGate::Admission RobotsGate::admit(const CrawlFrontier::Page &page, QString *why, int *robotsJob)
{
    *robotsJob = -1;
    const QString origin = RobotsStore::originOf(page.url);
    switch (m_store.state(origin)) {
    case RobotsStore::State::Known:
        *why = m_store.refusal(page.url);
        return why->isEmpty() ? Admission::Read : Admission::Refused;
    case RobotsStore::State::Unknown: {
        m_store.markAsked(origin);
        const QUrl robotsUrl = RobotsStore::robotsUrlOf(page.url);
        // A byte past the limit, so that the reader sees a longer one is cut.
        // The site's pages wait for it: no second chance at the end.
        *robotsJob = m_scheduler.add(robotsUrl, RobotsTxt::maxBytes + 1, false, CheckScheduler::Chances::One);
        m_jobs.insert(*robotsJob, {origin, page.url.host(), robotsUrl});
        break;
    }
    case RobotsStore::State::Asked:
        break;
    }
    m_waiting[origin].append(page);
    ++m_held;
    return Admission::Held;
}

std::optional<RobotsGate::Answered> RobotsGate::jobChecked(int job)
{
    const auto found = m_jobs.constFind(job);
    if (found == m_jobs.cend())
        return std::nullopt;
    const Asked asked = *found;
    m_jobs.erase(found);
    const RobotsTxt &rules = m_store.setAnswer(asked.origin, m_scheduler.result(job).outcome);
    if (!rules.unreachable().isEmpty())
        m_notes.append(QStringLiteral("%1 (%2): no page of that site was read; --ignore-robots reads them")
                           .arg(rules.unreachable(), asked.robotsUrl.toString()));
    if (const auto delay = rules.crawlDelay(); delay && *delay > 0)
        m_scheduler.setHostInterval(asked.host, std::min<qint64>(qint64(*delay * 1000), MaxCrawlDelayMs));
    Answered answered;
    answered.sitemaps = rules.sitemaps();
    answered.robotsUrl = asked.robotsUrl;
    answered.released = m_waiting.take(asked.origin);
    m_held -= int(answered.released.size());
    return answered;
}
