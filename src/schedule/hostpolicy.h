#pragma once

#include "schedule/hostsettings.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

// What applies to each host of a run, the one place every part of a check
// asks: the scheduler (requests at once, retries), the pacer (rate), the
// check (time limit, methods, redirects, each request's User-Agent, headers
// and logins) and whoever judges the answers (the accepted codes, and those
// of a wall against robots). A host
// gets the settings given for its name, else those given for the nearest
// domain above it ("*.example.org" covers docs.example.org and
// a.docs.example.org, not example.org), else those of every host. Names are
// compared in lower case, international ones in their ACE form
// (xn--bcher-kva.example), and ports play no part.
class HostPolicy
{
public:
    explicit HostPolicy(HostSettings everyHost = {});

    // host: a host name as a URL has it (QUrl::host(), in either form of an
    // international name), in lower case. Asked several times for each
    // request: without any host named, no table is looked in.
    const HostSettings &settingsFor(const QString &host) const
    {
        return hasTables() ? matching(host) : m_everyHost;
    }
    // The settings that judge an answer from finalUrl (the address the last
    // request of a check went to): its codes that are fine, and those that
    // say it keeps robots out (HostSettings::accept and blocked).
    const HostSettings &judgeOf(const QUrl &finalUrl) const { return settingsFor(finalUrl.host().toLower()); }
    // The same for a final address kept as text (DoneCheck::finalUrl),
    // parsed only where a host has settings of its own.
    const HostSettings &judgeOf(const QString &finalUrl) const
    {
        return hasTables() ? judgeOf(QUrl(finalUrl)) : m_everyHost;
    }
    const AcceptCodes &acceptFor(const QUrl &finalUrl) const { return judgeOf(finalUrl).accept; }
    const AcceptCodes &acceptFor(const QString &finalUrl) const { return judgeOf(finalUrl).accept; }

    // The form setHost() takes of a host's pattern: a host name (an address
    // too), or "*." and a domain for every host under it; in lower case and
    // ACE. nullopt, with why, for anything else: an empty name, a port, a
    // scheme or path, a "*" anywhere but in front.
    static std::optional<QString> patternOf(const QString &text, QString *why);

    // The settings of the hosts pattern names (as patternOf() reads it),
    // instead of every host's. False, and nothing set, for a pattern
    // patternOf() refuses.
    bool setHost(const QString &pattern, HostSettings settings);

private:
    bool hasTables() const { return !m_byName.isEmpty() || !m_byDomain.isEmpty(); }
    const HostSettings &matching(const QString &host) const;

    HostSettings m_everyHost;
    QHash<QString, HostSettings> m_byName;   // "github.com"
    QHash<QString, HostSettings> m_byDomain; // "example.org" for "*.example.org"
};
