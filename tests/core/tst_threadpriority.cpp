// A thread's priority lowered: only the calling thread's, a little, once
// however often it asks; the thread that started it keeps its own.
#include "core/threadpriority.h"

#include <QTest>

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

#ifdef __linux__
int niceOfThisThread()
{
    return getpriority(PRIO_PROCESS, id_t(gettid()));
}
#endif

} // namespace

class TstThreadPriority : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheCallingThreadOnce();
};

void TstThreadPriority::onlyTheCallingThreadOnce()
{
#ifdef __linux__
    const int starter = niceOfThisThread();
    int own = 0, once = 0, twice = 0;
    std::thread thread([&] {
        own = niceOfThisThread();
        lowerThreadPriority();
        once = niceOfThisThread();
        lowerThreadPriority();
        twice = niceOfThisThread();
    });
    thread.join();
    QCOMPARE(once, std::min(own + 5, 19));
    QCOMPARE(twice, once);
    QCOMPARE(niceOfThisThread(), starter);
#else
    QSKIP("the priority of one thread is not lowered on this system");
#endif
}

QTEST_GUILESS_MAIN(TstThreadPriority)
#include "tst_threadpriority.moc"
