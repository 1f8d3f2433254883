#include "schedule/hostpacer.h"

#include <algorithm>
#include <cmath>

HostPacer::HostPacer(double perSecond)
    : m_intervalMs(perSecond > 0 ? qint64(std::ceil(1000.0 / perSecond)) : 0)
{
    m_clock.start();
}

qint64 HostPacer::intervalOf(const Pace &pace) const
{
    return std::max(m_intervalMs, pace.intervalMs);
}

qint64 HostPacer::nextStart(const QString &host, qint64 at) const
{
    const auto found = m_paces.constFind(host);
    if (found == m_paces.cend() || found->last < 0)
        return at;
    const qint64 interval = intervalOf(*found);
    return interval == 0 ? at : std::max(at, found->last + interval);
}

void HostPacer::book(const QString &host, qint64 at)
{
    if (m_intervalMs == 0 && !m_paces.contains(host))
        return; // nothing to space: no entry for every host of a long run
    m_paces[host].last = at;
}

void HostPacer::slowDown(const QString &host, qint64 intervalMs)
{
    Pace &pace = m_paces[host];
    pace.intervalMs = std::max(pace.intervalMs, intervalMs);
    if (pace.last < 0)
        pace.last = now();
}
