// Work handed to worker threads and back in batches: every item comes back
// once, worked on off the owner's thread, a busy owner is told once for
// many items, one more worker starts only when the work waiting calls for
// it, and an item whose work throws comes back as the exception, on the
// owner's thread.
#include "core/batchworkers.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <QScopeGuard>
#include <QSemaphore>

#include <atomic>
#include <stdexcept>

namespace {

struct Item
{
    int number = 0;
    int squared = 0;
    QThread *workedOn = nullptr;
};

} // namespace

class TstBatchWorkers : public QObject
{
    Q_OBJECT

private slots:
    void everyItemBackOnce_data();
    void everyItemBackOnce();
    void busyOwnerToldOnceForMany();
    void workersStartAsWorkWaits_data();
    void workersStartAsWorkWaits();
    void workThatThrows_data();
    void workThatThrows();
};

void TstBatchWorkers::everyItemBackOnce_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("items");
    QTest::newRow("one worker") << 1 << 500;
    QTest::newRow("three workers") << 3 << 500;
    QTest::newRow("no worker asked for: one") << 0 << 20;
}

void TstBatchWorkers::everyItemBackOnce()
{
    QFETCH(int, threads);
    QFETCH(int, items);

    QObject owner;
    std::vector<Item> back;
    BatchWorkers<Item> *workersSeen = nullptr;
    BatchWorkers<Item> workers(
        threads, &owner,
        [](Item &item) {
            item.squared = item.number * item.number;
            item.workedOn = QThread::currentThread();
        },
        [&] {
            QCOMPARE(QThread::currentThread(), owner.thread());
            for (Item &item : workersSeen->takeDone())
                back.push_back(item);
        });
    workersSeen = &workers;
    for (int i = 0; i < items; ++i)
        workers.add({i});
    QTRY_COMPARE(int(back.size()), items);
    QCOMPARE(workers.pending(), 0);
    std::vector<bool> seen(std::size_t(items), false);
    for (const Item &item : back) {
        QVERIFY(!seen[std::size_t(item.number)]);
        seen[std::size_t(item.number)] = true;
        QCOMPARE(item.squared, item.number * item.number);
        QVERIFY(item.workedOn != owner.thread());
    }
}

void TstBatchWorkers::busyOwnerToldOnceForMany()
{
    // The owner's thread is busy (not back in its event loop) while the
    // worker does everything: it is told once when it looks, and takes all
    // (one more time at most, for an item that was still on its way into the
    // list of those done when it first took them).
    QObject owner;
    int told = 0;
    std::vector<Item> back;
    BatchWorkers<Item> *workersSeen = nullptr;
    std::atomic<int> worked{0};
    BatchWorkers<Item> workers(
        1, &owner, [&](Item &) { ++worked; },
        [&] {
            ++told;
            for (Item &item : workersSeen->takeDone())
                back.push_back(item);
        });
    workersSeen = &workers;
    for (int i = 0; i < 100; ++i)
        workers.add({i});
    while (worked.load() < 100)
        QThread::yieldCurrentThread();
    QCOMPARE(told, 0);
    QTRY_COMPARE(int(back.size()), 100);
    QVERIFY2(told <= 2, qPrintable(QString::number(told)));
}

void TstBatchWorkers::workersStartAsWorkWaits_data()
{
    // Items weigh their number; a second worker is called for once more
    // than `perWorker` waits while the first is held on item 0.
    QTest::addColumn<qsizetype>("perWorker");
    QTest::addColumn<bool>("weighed");
    QTest::addColumn<int>("itemsBefore"); // waiting while one worker is at work, no second started
    QTest::newRow("one for every item waiting, by default") << qsizetype(0) << false << 0;
    QTest::newRow("by count: past two waiting") << qsizetype(2) << false << 2;
    QTest::newRow("by weight: past 10 waiting") << qsizetype(10) << true << 4; // 1 + 2 + 3 + 4
}

void TstBatchWorkers::workersStartAsWorkWaits()
{
    QFETCH(qsizetype, perWorker);
    QFETCH(bool, weighed);
    QFETCH(int, itemsBefore);

    QObject owner;
    std::vector<Item> back;
    BatchWorkers<Item> *workersSeen = nullptr;
    QSemaphore started;  // one for each item a worker took
    QSemaphore goOn;     // item 0 waits for it
    BatchWorkers<Item>::Backlog backlog{perWorker, {}};
    if (weighed)
        backlog.weight = [](const Item &item) { return qsizetype(item.number); };
    BatchWorkers<Item> workers(
        4, &owner,
        [&](Item &item) {
            started.release();
            if (item.number == 0)
                goOn.acquire();
        },
        [&] {
            for (Item &item : workersSeen->takeDone())
                back.push_back(item);
        },
        backlog);
    // Item 0 goes on however this ends: the workers are waited for.
    auto release = qScopeGuard([&] { goOn.release(); });
    workersSeen = &workers;
    workers.add({0});
    QVERIFY(started.tryAcquire(1, 5000)); // the first worker starts, whatever waits
    for (int i = 1; i <= itemsBefore; ++i)
        workers.add({i});
    // While the first worker is held, what waits is not enough for another:
    // none takes an item.
    QVERIFY(!started.tryAcquire(1, 100));
    workers.add({itemsBefore + 1});
    QVERIFY(started.tryAcquire(1, 5000)); // now one more works on what waits
    release.dismiss();
    goOn.release();
    QTRY_COMPARE(int(back.size()), itemsBefore + 2);
    QCOMPARE(workers.pending(), 0);
}

void TstBatchWorkers::workThatThrows_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one worker") << 1;
    QTest::newRow("three workers") << 3;
}

void TstBatchWorkers::workThatThrows()
{
    // Items 3 and 70 throw: the owner hears of it from takeDone() (once
    // for both, or once each), and gets every other item.
    QFETCH(int, threads);
    constexpr int Items = 200;
    QObject owner;
    std::vector<Item> back;
    int thrown = 0;
    bool thrownElsewhere = false;
    BatchWorkers<Item> *workersSeen = nullptr;
    BatchWorkers<Item> workers(
        threads, &owner,
        [](Item &item) {
            if (item.number == 3 || item.number == 70)
                throw std::runtime_error("no such item");
            item.squared = item.number * item.number;
        },
        [&] {
            try {
                for (Item &item : workersSeen->takeDone())
                    back.push_back(item);
            } catch (const std::runtime_error &) {
                ++thrown;
                thrownElsewhere = thrownElsewhere || QThread::currentThread() != owner.thread();
            }
        });
    workersSeen = &workers;
    for (int i = 0; i < Items; ++i)
        workers.add({i});
    QTRY_COMPARE(workers.pending(), 0);
    QVERIFY(!thrownElsewhere);
    QVERIFY2(thrown == 1 || thrown == 2, qPrintable(QString::number(thrown)));
    QCOMPARE(int(back.size()), Items - 2);
    std::vector<bool> seen(std::size_t(Items), false);
    for (const Item &item : back) {
        QVERIFY(item.number != 3 && item.number != 70);
        QVERIFY(!seen[std::size_t(item.number)]);
        seen[std::size_t(item.number)] = true;
        QCOMPARE(item.squared, item.number * item.number);
    }
}

QTEST_GUILESS_MAIN(TstBatchWorkers)
#include "tst_batchworkers.moc"
