#include "schedule/hostpacer.h"

#include "schedule/hostpolicy.h"

#include <algorithm>
#include <cmath>

HostPacer::HostPacer(const HostPolicy &policy)
    : m_policy(policy)
{
    m_clock.start();
}

qint64 HostPacer::settledInterval(const QString &host) const
{
    const double perSecond = m_policy.settingsFor(host).ratePerHost;
    return perSecond > 0 ? qint64(std::ceil(1000.0 / perSecond)) : 0;
}

qint64 HostPacer::nextStart(const QString &host, qint64 at) const
{
    const auto found = m_paces.constFind(host);
    if (found == m_paces.cend() || found->last < 0)
        return at;
    const qint64 interval = std::max(settledInterval(host), found->intervalMs);
    return interval == 0 ? at : std::max(at, found->last + interval);
}

void HostPacer::book(const QString &host, qint64 at)
{
    const auto found = m_paces.find(host);
    if (found != m_paces.end())
        found->last = at;
    else if (settledInterval(host) > 0)
        m_paces.insert(host, {0, at});
    // Else there is nothing to space: no entry for every host of a long run.
}

void HostPacer::slowDown(const QString &host, qint64 intervalMs)
{
    Pace &pace = m_paces[host];
    pace.intervalMs = std::max(pace.intervalMs, intervalMs);
    if (pace.last < 0)
        pace.last = now();
}
