#include "waitwatch.h"

#include <QFile>

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

WaitWatch::WaitWatch(std::function<bool()> waiting)
    : m_before(residentBytes()), m_peak(m_before)
{
    // Without a condition the whole watch counts, from its start.
    m_wasWaiting = !waiting;
    m_waiting = waiting ? std::move(waiting) : [] { return true; };
    m_clock.start();
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_timer.start(5);
}

void WaitWatch::stop()
{
    tick();
    m_timer.stop();
}

void WaitWatch::tick()
{
    const qint64 now = m_clock.elapsed();
    const bool waiting = m_waiting();
    if (waiting && m_wasWaiting)
        m_longest = qMax(m_longest, now - m_last);
    m_last = now;
    m_wasWaiting = waiting;
    if (waiting) {
        ++m_waitingTicks;
        m_peak = qMax(m_peak, residentBytes());
    }
}
