#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

class HostPolicy;

// Spaces the requests to each host: at most the rate its settings allow
// (HostSettings::ratePerHost) and, for a host that asked for fewer requests
// (a 429, a robots.txt Crawl-delay), at most one per the wait it asked for,
// for the rest of the run: whichever is slower. Times are milliseconds on
// the pacer's own clock, now().
class HostPacer
{
public:
    // The policy outlives the pacer.
    explicit HostPacer(const HostPolicy &policy);

    qint64 now() const { return m_clock.elapsed(); }

    // The earliest time a request to host may start; at most `at`.
    qint64 nextStart(const QString &host, qint64 at) const;
    // A request to host starts at `at`.
    void book(const QString &host, qint64 at);
    // The host asked for fewer requests: from now on at most one per
    // intervalMs, if that is slower than it was.
    void slowDown(const QString &host, qint64 intervalMs);

private:
    struct Pace
    {
        qint64 intervalMs = 0; // asked for by the host; 0: nothing
        qint64 last = -1; // the latest request's start, -1 before the first
    };

    // The least spacing of the host's settings, 0: none.
    qint64 settledInterval(const QString &host) const;

    const HostPolicy &m_policy;
    QHash<QString, Pace> m_paces;
    QElapsedTimer m_clock;
};
