#include "schedule/checkscheduler.h"

#include "schedule/transientfailure.h"

#include <QTimer>

#include <algorithm>

CheckScheduler::CheckScheduler(const Limits &limits, HostPolicy policy, const UrlCheck::Settings &settings,
                               const TransportSettings &transport, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
    , m_policy(std::move(policy))
    , m_settings(settings)
    , m_transport(transport)
    , m_pacer(m_policy)
{
}

CheckScheduler::~CheckScheduler()
{
    // The checks' requests go before the transport they run on.
    const QList<UrlCheck *> checks = findChildren<UrlCheck *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(checks);
}

int CheckScheduler::add(const QUrl &url, qsizetype bodyLimit, bool htmlOnly, Chances chances)
{
    const int number = int(m_jobs.size());
    Job job;
    job.url = url;
    // Every job of a host shares one copy of its name.
    const QString hostName = url.host().toLower();
    auto known = m_hosts.find(hostName);
    if (known == m_hosts.end())
        known = m_hosts.insert(hostName, Host());
    job.host = known.key();
    job.bodyLimit = bodyLimit;
    job.htmlOnly = htmlOnly;
    job.oneChance = chances == Chances::One;
    m_jobs.push_back(std::move(job));
    Host &host = m_hosts[m_jobs.back().host];
    host.queue.push_back(number);
    refresh(m_jobs.back().host);
    schedulePump();
    return number;
}

void CheckScheduler::schedulePump()
{
    // A job added while one ends starts when that one's end is dealt with.
    if (m_pumpQueued || m_finishing)
        return;
    m_pumpQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_pumpQueued = false;
        pump();
    });
}

void CheckScheduler::pump()
{
    while (!m_stopping && m_running < m_limits.jobs && !m_ready.empty()) {
        const QString hostName = m_ready.begin()->second;
        Host &host = m_hosts[hostName];
        const int job = host.queue.front();
        host.queue.pop_front();
        ++host.running;
        ++m_running;
        launch(job); // books its start with the pacer
        refresh(hostName);
    }
}

const CheckScheduler::Result &CheckScheduler::result(int job) const
{
    static const Result none;
    const Result *result = m_jobs.at(job).result.get();
    return result ? *result : none;
}

void CheckScheduler::launch(int number)
{
    Job &job = m_jobs[number];
    if (job.startedAt < 0)
        job.startedAt = m_pacer.now();
    if (!job.result)
        job.result = std::make_unique<Result>();
    UrlCheck::Settings settings = m_settings;
    settings.bodyLimit = job.bodyLimit;
    settings.htmlOnly = job.htmlOnly;
    if (job.heldOnce)
        m_recheckRunning.insert(number);
    auto *check = new UrlCheck(job.url, settings, m_policy, m_transport, &m_pacer, this);
    connect(check, &UrlCheck::finished, this, [this, number, check] { checkFinished(number, check); });
    check->start();
}

void CheckScheduler::checkFinished(int number, UrlCheck *check)
{
    Job &job = m_jobs[number];
    job.result->outcome = check->takeOutcome();
    m_recheckRunning.erase(number);
    m_requests += 1 + job.result->outcome.redirects;
    // We are inside the check's own signal: it goes once the next check
    // ends, when nothing of it is under way any more (a check never ends
    // inside another's end), without an event to post for each.
    delete m_lastFinished;
    m_lastFinished = check;
    m_finishing = true;
    const QString hostName = job.host;
    Host &host = m_hosts[hostName];
    --host.running;
    --m_running;

    const int status = job.result->outcome.status;
    const std::optional<qint64> asked = job.result->outcome.retryAfterMs;
    if (status == 429)
        m_pacer.slowDown(hostName, std::clamp<qint64>(asked.value_or(1000), 1000, m_limits.maxRetryWaitMs));
    if ((status == 429 || status == 503) && job.result->retries < m_policy.settingsFor(hostName).retries) {
        const int backoff = m_limits.retryWaitMs << std::min(job.result->retries, 20);
        const qint64 wait = std::min<qint64>(asked.value_or(backoff), m_limits.maxRetryWaitMs);
        ++job.result->retries;
        // The answer's page is not wanted, and waits no backoff in the budget.
        job.result->outcome.body = QByteArray();
        job.result->outcome.bodyHold.reset();
        host.pausedUntil = std::max(host.pausedUntil, m_pacer.now() + wait);
        host.queue.push_front(number); // it is older than anything still queued
    } else if (holdsForRecheck(job)) {
        job.heldOnce = true;
        // Its time is the first attempt's until the second is made.
        job.result->timeMs = m_pacer.now() - job.startedAt;
        job.startedAt = -1;
        job.result->outcome.body = QByteArray();
        job.result->outcome.bodyHold.reset();
        m_held.push_back(number);
        ++m_rechecks;
    } else {
        if (job.heldOnce)
            --m_rechecks;
        // Whoever hears of it may add jobs and hosts: hold no reference
        // into them past this call.
        complete(number);
    }
    refresh(hostName);
    m_finishing = false;
    pump();
    startRechecksWhenDue();
    if (m_running == 0 && m_done == int(m_jobs.size()))
        emit idle();
    if (m_running == 0 && m_stopping)
        emit stopped();
}

bool CheckScheduler::holdsForRecheck(const Job &job) const
{
    if (m_limits.recheckDelayMs < 0 || m_stopping || job.heldOnce || job.oneChance)
        return false;
    const CheckOutcome &outcome = job.result->outcome;
    return isTransientFailure(outcome)
           && !m_policy.acceptFor(outcome.finalUrl).isFine(outcome.answered, !outcome.error.isEmpty(), outcome.status);
}

void CheckScheduler::startRechecksWhenDue()
{
    // Only once every other job has ended: a failure that passes later is
    // given the time the rest took, and the pause is waited once for all.
    if (m_held.empty() || m_recheckDue || m_stopping || m_running > 0
        || m_done + int(m_held.size()) != int(m_jobs.size()))
        return;
    m_recheckDue = true;
    QTimer::singleShot(m_limits.recheckDelayMs, Qt::PreciseTimer, this, [this] {
        m_recheckDue = false;
        if (m_stopping)
            return; // stopStarting() has dealt with them
        const std::vector<int> held = std::exchange(m_held, {});
        for (const int number : held) {
            Job &job = m_jobs[number];
            job.result->rechecked = true;
            m_hosts[job.host].queue.push_back(number);
            refresh(job.host);
        }
        pump();
    });
}

void CheckScheduler::completeRechecksNotAsked()
{
    std::vector<int> waiting = std::exchange(m_held, {});
    // Queued again after the pause, but not started.
    for (auto host = m_hosts.begin(); host != m_hosts.end(); ++host) {
        std::deque<int> &queue = host->queue;
        for (auto at = queue.begin(); at != queue.end();) {
            if (m_jobs[*at].heldOnce && !m_jobs[*at].done) {
                waiting.push_back(*at);
                at = queue.erase(at);
            } else {
                ++at;
            }
        }
    }
    std::sort(waiting.begin(), waiting.end());
    for (const int number : waiting) {
        --m_rechecks;
        m_jobs[number].result->rechecked = false; // its outcome is still the first's
        complete(number);
    }
}

void CheckScheduler::wakeAt(const QString &hostName, qint64 at)
{
    Host &host = m_hosts[hostName];
    if (host.wakeAt >= 0 && host.wakeAt <= at)
        return; // an earlier look comes anyway, and sets the next
    host.wakeAt = at;
    const qint64 wait = std::max<qint64>(at - m_pacer.now(), 0);
    QTimer::singleShot(int(wait), Qt::PreciseTimer, this, [this, hostName, at] {
        Host &host = m_hosts[hostName];
        if (host.wakeAt != at)
            return; // replaced by an earlier one
        host.wakeAt = -1;
        refresh(hostName);
        pump();
    });
}

void CheckScheduler::refresh(const QString &hostName)
{
    Host &host = m_hosts[hostName];
    if (host.readyKey >= 0) {
        m_ready.erase({host.readyKey, hostName});
        host.readyKey = -1;
    }
    if (host.queue.empty() || host.running >= m_policy.settingsFor(hostName).perHost)
        return;
    const qint64 now = m_pacer.now();
    const qint64 readyAt = std::max(host.pausedUntil, m_pacer.nextStart(hostName, now));
    if (readyAt > now)
        return wakeAt(hostName, readyAt);
    host.readyKey = host.queue.front();
    m_ready.insert({host.readyKey, hostName});
}

void CheckScheduler::complete(int number)
{
    Job &job = m_jobs[number];
    job.done = true;
    job.url = QUrl(); // its result has its final address; a crawl makes millions of jobs
    if (job.startedAt >= 0) // else a failure done without its second chance: its first's time
        job.result->timeMs = m_pacer.now() - job.startedAt;
    if (job.bodyLimit == 0) {
        job.result->outcome.body = QByteArray();
        job.result->outcome.bodyHold.reset();
        job.result->outcome.contentType = QByteArray();
    }
    ++m_done;
    emit checked(number);
}

void CheckScheduler::releaseBody(int job)
{
    if (!m_jobs[job].result)
        return;
    CheckOutcome &outcome = m_jobs[job].result->outcome;
    outcome.body = QByteArray();
    outcome.bodyHold.reset();
    outcome.contentType = QByteArray(); // read with the body; a site has a million of them
}

void CheckScheduler::releaseResult(int job)
{
    if (m_jobs[job].done)
        m_jobs[job].result.reset();
}

void CheckScheduler::setHostInterval(const QString &host, qint64 intervalMs)
{
    m_pacer.slowDown(host.toLower(), intervalMs);
    refresh(host.toLower());
}

void CheckScheduler::stopStarting()
{
    if (m_stopping)
        return;
    m_stopping = true;
    // A stopped run waits for no second chance: what failed is given out as
    // it failed, from the event loop, as a check's end is.
    if (m_rechecks > 0)
        QTimer::singleShot(0, this, &CheckScheduler::completeRechecksNotAsked);
    if (m_running == 0)
        QTimer::singleShot(0, this, &CheckScheduler::stopped);
}

void CheckScheduler::dropRunning()
{
    // A check that has ended waits for the next one's end to go; the others
    // are under way. None of them is inside its own signal now.
    const QList<UrlCheck *> checks = findChildren<UrlCheck *>(Qt::FindDirectChildrenOnly);
    for (UrlCheck *check : checks) {
        if (check != m_lastFinished)
            delete check;
    }
    for (Host &host : m_hosts)
        host.running = 0;
    m_running = 0;
    // A second chance cut short leaves the first outcome, which its result
    // still holds: it is the failure as it was.
    const std::set<int> cut = std::exchange(m_recheckRunning, {});
    for (const int number : cut) {
        Job &job = m_jobs[number];
        job.startedAt = -1; // its time is the first attempt's
        job.result->rechecked = false;
        --m_rechecks;
        complete(number);
    }
}
