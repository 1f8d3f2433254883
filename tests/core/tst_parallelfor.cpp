// Work spread over the process's pool of threads: every index is called
// once, no two threads are at work as the same worker of a call, an
// exception thrown on any thread reaches the caller only after every helper
// has let go of the call, a call made from inside a work item runs there and
// finishes, and calls from several threads at once take turns.
#include "core/parallelfor.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What one call saw: how often each index was called, and whether two
// threads were ever at work as the same worker.
struct Calls
{
    explicit Calls(std::size_t count)
        : times(count)
        , busy(parallelWorkers())
    {
    }

    void enter(std::size_t i, std::size_t worker)
    {
        if (worker >= busy.size() || busy[worker].exchange(true))
            ++clashes;
        ++times[i];
    }

    void leave(std::size_t worker)
    {
        if (worker < busy.size())
            busy[worker] = false;
    }

    // Empty when each index was called once and no worker clashed.
    QString fault() const
    {
        if (clashes.load() != 0)
            return QStringLiteral("%1 calls as a worker already at work, or past the last").arg(clashes.load());
        for (std::size_t i = 0; i < times.size(); ++i) {
            if (times[i].load() != 1)
                return QStringLiteral("index %1 called %2 times").arg(i).arg(times[i].load());
        }
        return {};
    }

    std::vector<std::atomic<int>> times;
    std::vector<std::atomic<bool>> busy;
    std::atomic<int> clashes{0};
};

// Calls every index of count on the pool; empty when all went right.
QString runAll(std::size_t count)
{
    Calls calls(count);
    parallelFor(count, [&](std::size_t i, std::size_t worker) {
        calls.enter(i, worker);
        calls.leave(worker);
    });
    return calls.fault();
}

// Waits until flag is set, for a few seconds at most.
bool waitFor(const std::atomic<bool> &flag)
{
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct Thrown : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace

class TstParallelFor : public QObject
{
    Q_OBJECT

private slots:
    void everyIndexOnce_data();
    void everyIndexOnce();
    void exceptionAfterHelpersLetGo_data();
    void exceptionAfterHelpersLetGo();
    void nestedCallRunsInline();
    void callersTakeTurns();
};

void TstParallelFor::everyIndexOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("many") << 10000;
}

void TstParallelFor::everyIndexOnce()
{
    QFETCH(int, count);
    const QString fault = runAll(std::size_t(count));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TstParallelFor::exceptionAfterHelpersLetGo_data()
{
    // Who throws: the caller's own item (worker 0), a helper's, or both.
    QTest::addColumn<bool>("callerThrows");
    QTest::addColumn<bool>("helperThrows");
    QTest::newRow("caller's item") << true << false;
    QTest::newRow("helper's item") << false << true;
    QTest::newRow("both") << true << true;
}

void TstParallelFor::exceptionAfterHelpersLetGo()
{
    QFETCH(bool, callerThrows);
    QFETCH(bool, helperThrows);
    if (parallelWorkers() < 2)
        QSKIP("one core: the pool has no helper");

    // The first item a helper takes holds it a while, so the caller throws
    // or finishes while the helper is still inside the call; the caller's
    // first item waits for that, and the other helpers' wait for the caller
    // to have one. Flags on the heap, so ASan sees a use after the call.
    auto callerStarted = std::make_unique<std::atomic<bool>>(false);
    auto helperStarted = std::make_unique<std::atomic<bool>>(false);
    auto helperDone = std::make_unique<std::atomic<bool>>(false);
    std::atomic<bool> waitedInVain{false};
    bool caught = false;
    try {
        parallelFor(1000, [&](std::size_t, std::size_t worker) {
            if (worker == 0) {
                *callerStarted = true;
                if (!waitFor(*helperStarted))
                    waitedInVain = true;
                if (callerThrows)
                    throw Thrown("from the caller");
                return;
            }
            if (!helperStarted->exchange(true)) {
                std::this_thread::sleep_for(50ms);
                *helperDone = true;
                if (helperThrows)
                    throw Thrown("from a helper");
                return;
            }
            if (!waitFor(*callerStarted))
                waitedInVain = true;
        });
    } catch (const Thrown &thrown) {
        caught = true;
        QVERIFY2(helperDone->load(), "the exception reached the caller while a helper was still inside");
        const QString what = QString::fromUtf8(thrown.what());
        QVERIFY2(what == QLatin1String(callerThrows ? "from the caller" : "from a helper")
                     || (callerThrows && helperThrows && what == QLatin1String("from a helper")),
                 qPrintable(what));
    }
    QVERIFY2(!waitedInVain.load(), "the caller or a helper took no item");
    QCOMPARE(caught, callerThrows || helperThrows);
    // The pool goes on working after it.
    const QString fault = runAll(10000);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TstParallelFor::nestedCallRunsInline()
{
    // Each item makes a call of its own: it runs on the item's thread, as
    // its worker, and comes back.
    constexpr std::size_t Outer = 64;
    constexpr std::size_t Inner = 50;
    Calls calls(Outer * Inner);
    std::atomic<int> elsewhere{0};
    parallelFor(Outer, [&](std::size_t i, std::size_t worker) {
        const std::thread::id thread = std::this_thread::get_id();
        parallelFor(Inner, [&](std::size_t j, std::size_t innerWorker) {
            if (innerWorker != worker || std::this_thread::get_id() != thread)
                ++elsewhere;
            ++calls.times[i * Inner + j];
        });
    });
    QCOMPARE(elsewhere.load(), 0);
    const QString fault = calls.fault();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TstParallelFor::callersTakeTurns()
{
    // Threads of their own (a crawl's readers, say) call at once, again and
    // again: each call gets all its indexes, and its workers are its own.
    constexpr int Callers = 4;
    constexpr int Rounds = 50;
    std::vector<QString> faults(Callers);
    std::vector<std::thread> callers;
    for (int c = 0; c < Callers; ++c) {
        callers.emplace_back([c, &faults] {
            for (int round = 0; round < Rounds && faults[std::size_t(c)].isEmpty(); ++round)
                faults[std::size_t(c)] = runAll(std::size_t(100 + c * 37 + round));
        });
    }
    for (std::thread &caller : callers)
        caller.join();
    for (const QString &fault : faults)
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TstParallelFor)
#include "tst_parallelfor.moc"
