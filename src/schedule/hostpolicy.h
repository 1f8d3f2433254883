#pragma once

#include "schedule/hostsettings.h"

#include <QHash>
#include <QString>
#include <QUrl>

// What applies to each host of a run, the one place every part of a check
// asks: the scheduler (requests at once, retries), the pacer (rate), the
// check (time limit, methods, redirects, each request's User-Agent, headers
// and logins) and whoever judges the answers (the accepted codes). A host
// gets the settings given for its name, else those of every host.
class HostPolicy
{
public:
    explicit HostPolicy(HostSettings everyHost = {});

    // host: a host name as a URL has it, in lower case. Asked several times
    // for each request: without any host named, no table is looked in.
    const HostSettings &settingsFor(const QString &host) const
    {
        return m_byName.isEmpty() ? m_everyHost : namedOrEvery(host);
    }
    // The codes that are fine in an answer from finalUrl (the address the
    // last request of a check went to).
    const AcceptCodes &acceptFor(const QUrl &finalUrl) const;
    // The same for a final address kept as text (DoneCheck::finalUrl),
    // parsed only where a host has settings of its own.
    const AcceptCodes &acceptFor(const QString &finalUrl) const
    {
        return m_byName.isEmpty() ? m_everyHost.accept : acceptFor(QUrl(finalUrl));
    }

    // The settings of one host, named in lower case, instead of every
    // host's.
    void setHost(const QString &host, HostSettings settings);

private:
    const HostSettings &namedOrEvery(const QString &host) const;

    HostSettings m_everyHost;
    QHash<QString, HostSettings> m_byName;
};
