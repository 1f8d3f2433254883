// Work handed to worker threads and back in batches: every item comes back
// once, worked on off the owner's thread, and a busy owner is told once for
// many items.
#include "core/batchworkers.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>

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

QTEST_GUILESS_MAIN(TstBatchWorkers)
#include "tst_batchworkers.moc"
