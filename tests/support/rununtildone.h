#pragma once

#include "schedule/checkscheduler.h"

#include <QEventLoop>
#include <QTimer>

// Runs the event loop until every job of the scheduler is done, or timeoutMs
// has passed; true when all are done.
inline bool runUntilDone(CheckScheduler &scheduler, int timeoutMs)
{
    if (scheduler.doneCount() == scheduler.jobCount())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&scheduler, &CheckScheduler::idle, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();
    return scheduler.doneCount() == scheduler.jobCount();
}
