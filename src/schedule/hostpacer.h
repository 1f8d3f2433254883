#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

// Spaces the requests to each host: at most `perSecond` a second to one host
// (0: no limit), and for a host that answered 429, at most one per the wait
// it asked for, for the rest of the run. Times are milliseconds on the
// pacer's own clock, now().
class HostPacer
{
public:
    explicit HostPacer(double perSecond = 0);

    qint64 now() const { return m_clock.elapsed(); }

    // The earliest time a request to host may start; at most `at`.
    qint64 nextStart(const QString &host, qint64 at) const;
    // A request to host starts at `at`.
    void book(const QString &host, qint64 at);
    // The host asked for fewer requests (429): from now on at most one per
    // intervalMs, if that is slower than it was.
    void slowDown(const QString &host, qint64 intervalMs);

private:
    struct Pace
    {
        qint64 intervalMs = 0;
        qint64 last = -1; // the latest request's start, -1 before the first
    };

    qint64 intervalOf(const Pace &pace) const;

    qint64 m_intervalMs; // every host's least spacing, 0: none
    QHash<QString, Pace> m_paces;
    QElapsedTimer m_clock;
};
