#include "schedule/hostpolicy.h"

HostPolicy::HostPolicy(HostSettings everyHost)
    : m_everyHost(std::move(everyHost))
{
}

const HostSettings &HostPolicy::namedOrEvery(const QString &host) const
{
    const auto found = m_byName.constFind(host);
    return found == m_byName.cend() ? m_everyHost : *found;
}

const AcceptCodes &HostPolicy::acceptFor(const QUrl &finalUrl) const
{
    return settingsFor(finalUrl.host().toLower()).accept;
}

void HostPolicy::setHost(const QString &host, HostSettings settings)
{
    m_byName.insert(host, std::move(settings));
}
