#pragma once

#include "connectionpool.h"
#include "urlcheck.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>
#include <set>
#include <utility>


// Runs many URL checks side by side: at most `jobs` at once, and at most
// `perHost` to one host name. Checks start in the order they were added, as
// far as the limits allow. An answer 429 or 503 is retried after the wait its
// Retry-After asks for (else a doubling backoff); meanwhile that host gets no
// new request, while other hosts go on.
class CheckScheduler : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int jobs = 32;
        int perHost = 4;
        int retries = 2;
        int retryWaitMs = 1000;    // the first backoff; each further one doubles
        int maxRetryWaitMs = 60000; // no wait is longer, whatever Retry-After says
        // Plain http connections are kept open for the next request to the
        // same host and port, where the server agrees.
        bool keepAlive = false;
    };

    struct Result
    {
        CheckOutcome outcome;
        int retries = 0;   // retries made
        qint64 timeMs = 0; // from the first request to the outcome
    };

    CheckScheduler(const Limits &limits, const UrlCheck::Settings &settings, QObject *parent = nullptr);
    ~CheckScheduler() override;

    // Queues a URL (an http or https URL with a host) and returns its number,
    // counted from 0. bodyLimit > 0 fetches the page with GET and keeps its
    // body. Checks start from the event loop.
    int add(const QUrl &url, qsizetype bodyLimit = 0);

    bool isDone(int job) const { return m_jobs.at(job).done; }
    const Result &result(int job) const { return m_jobs.at(job).result; }
    int jobCount() const { return int(m_jobs.size()); }
    int doneCount() const { return m_done; }

signals:
    void checked(int job);
    // Every job added so far is done.
    void idle();

private:
    struct Job
    {
        QUrl url;
        QString host;
        qsizetype bodyLimit = 0;
        qint64 startedAt = -1;
        bool done = false;
        Result result;
    };
    struct Host
    {
        std::deque<int> queue;
        int running = 0;
        qint64 pausedUntil = 0;
        int readyKey = -1; // the job number it is listed under in m_ready, or -1
    };

    void schedulePump();
    void pump();
    void launch(int job);
    void checkFinished(int job, UrlCheck *check);
    void resumeLater(const QString &hostName);
    void refresh(const QString &hostName);
    void complete(int job);

    Limits m_limits;
    ConnectionPool m_pool;
    UrlCheck::Settings m_settings;
    QElapsedTimer m_clock;
    std::deque<Job> m_jobs; // a deque: a job stays where it is while others are added
    QHash<QString, Host> m_hosts;
    // Hosts that may start a check now, by the number of the first job they
    // hold: the earliest job that may start is always at the front.
    std::set<std::pair<int, QString>> m_ready;
    int m_running = 0;
    int m_done = 0;
    bool m_pumpQueued = false;
};
