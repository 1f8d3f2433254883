#include "checkscheduler.h"

#include <QTimer>

#include <algorithm>

CheckScheduler::CheckScheduler(const Limits &limits, const UrlCheck::Settings &settings, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
    , m_settings(settings)
{
    if (limits.keepAlive)
        m_settings.pool = &m_pool;
    m_clock.start();
}

CheckScheduler::~CheckScheduler() = default;

int CheckScheduler::add(const QUrl &url, qsizetype bodyLimit)
{
    const int number = int(m_jobs.size());
    Job job;
    job.url = url;
    job.host = url.host().toLower();
    job.bodyLimit = bodyLimit;
    m_jobs.push_back(std::move(job));
    Host &host = m_hosts[m_jobs.back().host];
    host.queue.push_back(number);
    refresh(m_jobs.back().host);
    schedulePump();
    return number;
}

void CheckScheduler::schedulePump()
{
    if (m_pumpQueued)
        return;
    m_pumpQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_pumpQueued = false;
        pump();
    });
}

void CheckScheduler::pump()
{
    while (m_running < m_limits.jobs && !m_ready.empty()) {
        const QString hostName = m_ready.begin()->second;
        Host &host = m_hosts[hostName];
        const int job = host.queue.front();
        host.queue.pop_front();
        ++host.running;
        ++m_running;
        refresh(hostName);
        launch(job);
    }
}

void CheckScheduler::launch(int number)
{
    Job &job = m_jobs[number];
    if (job.startedAt < 0)
        job.startedAt = m_clock.elapsed();
    UrlCheck::Settings settings = m_settings;
    settings.bodyLimit = job.bodyLimit;
    auto *check = new UrlCheck(job.url, settings, this);
    connect(check, &UrlCheck::finished, this, [this, number, check] { checkFinished(number, check); });
    check->start();
}

void CheckScheduler::checkFinished(int number, UrlCheck *check)
{
    Job &job = m_jobs[number];
    job.result.outcome = check->outcome();
    // We are inside the check's own signal.
    check->deleteLater();
    const QString hostName = job.host;
    Host &host = m_hosts[hostName];
    --host.running;
    --m_running;

    const int status = job.result.outcome.status;
    if ((status == 429 || status == 503) && job.result.retries < m_limits.retries) {
        const int backoff = m_limits.retryWaitMs << std::min(job.result.retries, 20);
        const qint64 wait = std::min<qint64>(job.result.outcome.retryAfterMs.value_or(backoff), m_limits.maxRetryWaitMs);
        ++job.result.retries;
        host.pausedUntil = std::max(host.pausedUntil, m_clock.elapsed() + wait);
        host.queue.push_front(number); // it is older than anything still queued
        resumeLater(hostName);
    } else {
        // Whoever hears of it may add jobs and hosts: hold no reference
        // into them past this call.
        complete(number);
    }
    refresh(hostName);
    pump();
    if (m_running == 0 && m_done == int(m_jobs.size()))
        emit idle();
}

void CheckScheduler::resumeLater(const QString &hostName)
{
    const qint64 wait = m_hosts[hostName].pausedUntil - m_clock.elapsed();
    QTimer::singleShot(int(std::max<qint64>(wait, 0)), Qt::PreciseTimer, this, [this, hostName] {
        // A later retry may have made the pause longer meanwhile.
        if (m_hosts[hostName].pausedUntil > m_clock.elapsed())
            return resumeLater(hostName);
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
    const bool paused = host.pausedUntil > m_clock.elapsed();
    if (!host.queue.empty() && host.running < m_limits.perHost && !paused) {
        host.readyKey = host.queue.front();
        m_ready.insert({host.readyKey, hostName});
    }
}

void CheckScheduler::complete(int number)
{
    Job &job = m_jobs[number];
    job.done = true;
    job.result.timeMs = m_clock.elapsed() - job.startedAt;
    if (job.bodyLimit == 0)
        job.result.outcome.body.clear();
    ++m_done;
    emit checked(number);
}
