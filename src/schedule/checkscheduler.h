#pragma once

#include "schedule/hostpacer.h"
#include "schedule/hostpolicy.h"
#include "schedule/urlcheck.h"
#include "transport/transport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>
#include <memory>
#include <set>
#include <utility>

// Runs many URL checks side by side on one transport: at most `jobs` at
// once, and at most its settings' perHost to one host name (requests in
// flight, whether each has a connection of its own or they share one as
// HTTP/2 streams). Checks start in the order they were added, as far as the
// limits allow. An answer 429 or 503 is retried, as often as the link's
// host's settings allow, after the wait its Retry-After asks for (else a
// doubling backoff); meanwhile that host gets no new request, while other
// hosts go on. A host that answered 429 gets at most one request per that
// wait (else per second) for the rest of the run; a host's rate in its
// settings spaces the requests to it. What applies to each host is the
// HostPolicy's to say.
//
// With a second chance (Limits::recheckDelayMs), a check that failed in a
// way that may pass later (isTransientFailure(), and not accepted by its
// host) is not done yet: once every other job is, and after that pause, each
// such job is asked once more, and what that gives is its result. When
// nothing failed so, there is no pause. A run being stopped asks none again:
// each is done with its first outcome.
class CheckScheduler : public QObject
{
    Q_OBJECT

public:
    // The run's, whatever the host; what may differ by host is in
    // HostSettings.
    struct Limits
    {
        int jobs = 32;
        int retryWaitMs = 1000;    // the first backoff; each further one doubles
        int maxRetryWaitMs = 60000; // no wait is longer, whatever Retry-After says
        // The pause before the transient failures are asked again; < 0: they
        // are not, and are done at once.
        int recheckDelayMs = -1;
    };

    struct Result
    {
        CheckOutcome outcome;
        int retries = 0;   // retries made
        bool rechecked = false; // failed, and was asked again at the end: its outcome is the second's
        qint64 timeMs = 0; // from the first request to the outcome
    };

    CheckScheduler(const Limits &limits, HostPolicy policy, const UrlCheck::Settings &settings = {},
                   const TransportSettings &transport = {}, QObject *parent = nullptr);
    ~CheckScheduler() override;

    // Queues a URL (an http or https URL with a host) and returns its number,
    // counted from 0. bodyLimit > 0 fetches the page with GET and keeps its
    // body. Checks start from the event loop.
    // htmlOnly: the body is kept only when the answer is HTML.
    // Chances::One: a fetch the run waits on to know where to go next (a
    // robots.txt, a sitemap), judged at once even with a second chance.
    enum class Chances { Two, One };
    int add(const QUrl &url, qsizetype bodyLimit = 0, bool htmlOnly = false, Chances chances = Chances::Two);

    bool isDone(int job) const { return m_jobs.at(job).done; }
    // A job not started yet, or whose result was released, has an empty one.
    const Result &result(int job) const;
    int jobCount() const { return int(m_jobs.size()); }
    int doneCount() const { return m_done; }
    Transport &transport() { return m_transport; }
    // What applies to each host, the checks' and pacing's alike; also
    // which codes are fine in an answer (HostPolicy::acceptFor()).
    const HostPolicy &hostPolicy() const { return m_policy; }

    // Drops a done job's kept body (and its Content-Type) once it has been
    // read: until every copy of it is let go of, its bytes take up the
    // transport's budget, and other bodies wait for room.
    void releaseBody(int job);
    // Drops a done job's whole result once nothing will ask for it again.
    void releaseResult(int job);
    // From now on at most one request per intervalMs to host (a robots.txt
    // Crawl-delay), if that is slower than it was.
    void setHostInterval(const QString &host, qint64 intervalMs);
    // Requests made so far: each attempt, each redirect hop.
    qint64 requestCount() const { return m_requests; }

    // The run is being stopped: no job starts from now on (a queued one, a
    // retry, one added later), and those queued are never done. The checks
    // under way go on to their end; stopped() comes once none is (at once,
    // from the event loop, when none is now).
    void stopStarting();
    // Ends the checks still under way, their requests and all: their jobs
    // are never done, and checked() comes for none of them, but for those
    // asked again for their second chance: each is done at once with its
    // first outcome.
    void dropRunning();
    // Checks under way.
    int runningCount() const { return m_running; }
    // Jobs that failed and wait for their second chance, or are under way
    // for it.
    int recheckCount() const { return m_rechecks; }

signals:
    void checked(int job);
    // Every job added so far is done.
    void idle();
    // After stopStarting(): no check is under way any more.
    void stopped();

private:
    struct Job
    {
        QUrl url;
        QString host;
        qsizetype bodyLimit = 0;
        bool htmlOnly = false;
        qint64 startedAt = -1;
        bool done = false;
        bool heldOnce = false; // failed and was held for its second chance: never again
        bool oneChance = false; // Chances::One
        // From its start until released: a run queues millions of jobs at
        // once, and reports most of them as soon as they are done.
        std::unique_ptr<Result> result;
    };
    struct Host
    {
        std::deque<int> queue;
        int running = 0;
        qint64 pausedUntil = 0;
        int readyKey = -1; // the job number it is listed under in m_ready, or -1
        qint64 wakeAt = -1; // a timer will look at it again then
    };

    void schedulePump();
    void pump();
    void launch(int job);
    void checkFinished(int job, UrlCheck *check);
    void wakeAt(const QString &hostName, qint64 at);
    void refresh(const QString &hostName);
    void complete(int job);
    // Whether the job's failure gets a second chance now, rather than be its result.
    bool holdsForRecheck(const Job &job) const;
    // Every job still under way is waiting for its second chance: after the
    // pause, they are queued again.
    void startRechecksWhenDue();
    // A stopped run: the failures not asked again yet are done as they are.
    void completeRechecksNotAsked();

    Limits m_limits;
    const HostPolicy m_policy;
    UrlCheck::Settings m_settings;
    Transport m_transport;
    HostPacer m_pacer; // paces by m_policy
    std::deque<Job> m_jobs; // a deque: a job stays where it is while others are added
    QHash<QString, Host> m_hosts;
    // Hosts that may start a check now, by the number of the first job they
    // hold: the earliest job that may start is always at the front.
    std::set<std::pair<int, QString>> m_ready;
    int m_running = 0;
    int m_done = 0;
    qint64 m_requests = 0;
    std::vector<int> m_held;    // jobs that failed and wait for the others to end
    std::set<int> m_recheckRunning; // jobs under way for their second chance
    int m_rechecks = 0;         // held, or queued or running for their second chance
    bool m_recheckDue = false;  // the pause before the second chance is under way
    bool m_pumpQueued = false;
    bool m_finishing = false;            // inside checkFinished(): it pumps when done
    bool m_stopping = false;             // stopStarting(): nothing starts any more
    UrlCheck *m_lastFinished = nullptr; // a check that has ended, deleted when the next one does
};
