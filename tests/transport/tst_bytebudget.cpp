// The bodies a run holds at once stay within its budget against a site of
// ours that answers every request with a large page, as many at once as the
// limits allow: the transport's own count of the bytes held (arriving, and
// kept by whoever has the bodies until they are let go of) never passes the
// budget, and every page still arrives whole (or up to its limit): the
// transfers that would have passed it wait for the others and then go on. A
// transfer kept waiting by bodies nobody lets go of ends at its own time
// limit instead of for ever, and korvel-check lets go of the pages it is
// given once it has read them.
#include "schedule/checkscheduler.h"
#include "programrun.h"
#include "rununtildone.h"
#include "scriptedserver.h"
#include "waitwatch.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {

constexpr qint64 MiB = qint64(1) << 20;

} // namespace

class TstByteBudget : public QObject
{
    Q_OBJECT

private slots:
    void bodiesStayWithinTheBudget_data();
    void bodiesStayWithinTheBudget();
    void aTransferKeptWaitingEndsAtItsTimeLimit();
    void aBodyCutAtItsLimitAsItGoesOn();
    void pagesGivenAreLetGoOfOnceRead();
};

void TstByteBudget::bodiesStayWithinTheBudget_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<qint64>("pageSize");
    QTest::addColumn<int>("atOnce");     // --jobs and --per-host
    QTest::addColumn<qint64>("bodyLimit");
    QTest::addColumn<qint64>("budget");

    // As korvel-check crawls: pages up to 32 MiB, 256 MiB for all of them,
    // here with --jobs 32 --per-host 32 (the sanitizer build, a sixteenth).
    QTest::newRow("64 pages of 30 MiB, 32 at once")
        << 64 << 30 * MiB / HostileScale << 32 << 32 * MiB / HostileScale << 256 * MiB / HostileScale;
    // Room for one page and part of another: most of the time all but one
    // transfer waits.
    QTest::newRow("pages of 600 KiB, 4 at once, in 1 MiB")
        << 12 << qint64(600 * 1024) << 4 << qint64(640 * 1024) << MiB;
    // Each cut at its limit, some as they go on after waiting.
    QTest::newRow("pages of 700 KiB past a limit of 640 KiB, 4 at once, in 1 MiB")
        << 12 << qint64(700 * 1024) << 4 << qint64(640 * 1024) << MiB;
}

void TstByteBudget::bodiesStayWithinTheBudget()
{
    QFETCH(int, pages);
    QFETCH(qint64, pageSize);
    QFETCH(int, atOnce);
    QFETCH(qint64, bodyLimit);
    QFETCH(qint64, budget);

    ScriptedServer server;
    QVERIFY(server.start());
    server.stream(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n",
                  "<p>a line of the page</p>\n", pageSize);
    CheckScheduler::Limits limits;
    limits.jobs = atOnce;
    HostSettings host;
    host.perHost = atOnce;
    host.timeoutMs = 60000; // a transfer that waited for ever would fail by its body, not by this
    TransportSettings transport;
    transport.bodyBudget = budget;
    CheckScheduler scheduler(limits, HostPolicy(host), {}, transport);
    // Each body is kept a little while after it arrives, as a page waits
    // for a thread to read it, and then let go of.
    QList<qsizetype> sizes(pages, -1);
    connect(&scheduler, &CheckScheduler::checked, this, [&](int job) {
        sizes[job] = scheduler.result(job).outcome.body.size();
        QTimer::singleShot(20, &scheduler, [&scheduler, job] { scheduler.releaseBody(job); });
    });
    for (int i = 0; i < pages; ++i)
        scheduler.add(QUrl(QString::fromLatin1(server.url("/page/" + QByteArray::number(i)))), bodyLimit, true);
    QVERIFY(runUntilDone(scheduler, 45000));

    for (int job = 0; job < pages; ++job) {
        QCOMPARE(scheduler.result(job).outcome.error, QString());
        QCOMPARE(sizes.at(job), std::min(pageSize, bodyLimit));
    }
    const qint64 peak = scheduler.transport().peakBytesHeld();
    QVERIFY2(peak <= budget, qPrintable(QStringLiteral("%1 bytes held at once, past the budget of %2").arg(peak).arg(budget)));
    // The count saw the pages: at least one whole one was held.
    QVERIFY2(peak >= pageSize, qPrintable(QString::number(peak)));
    // Every body let go of is let go of in the count too.
    QTRY_COMPARE(scheduler.transport().bytesHeld(), 0);
}

void TstByteBudget::aTransferKeptWaitingEndsAtItsTimeLimit()
{
    // The first page fills most of the budget and is never let go of: the
    // second waits for room that never comes, until its time limit.
    constexpr qint64 PageSize = 600 * 1024;
    ScriptedServer server;
    QVERIFY(server.start());
    server.stream(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n",
                  "<p>a line of the page</p>\n", PageSize);
    CheckScheduler::Limits limits;
    limits.jobs = 1; // the first is whole before the second starts
    HostSettings host;
    host.timeoutMs = 1500;
    TransportSettings transport;
    transport.bodyBudget = MiB;
    CheckScheduler scheduler(limits, HostPolicy(host), {}, transport);
    scheduler.add(QUrl(QString::fromLatin1(server.url("/kept"))), PageSize, true);
    scheduler.add(QUrl(QString::fromLatin1(server.url("/waiting"))), PageSize, true);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(runUntilDone(scheduler, 15000));

    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(scheduler.result(0).outcome.body.size(), PageSize);
    // Its header came, so it is answered; the body is what fitted.
    const CheckOutcome &waiting = scheduler.result(1).outcome;
    QCOMPARE(waiting.status, 200);
    QVERIFY2(waiting.body.size() > 0 && waiting.body.size() <= MiB - PageSize,
             qPrintable(QString::number(waiting.body.size())));
    QVERIFY(scheduler.transport().peakBytesHeld() <= MiB);
}

void TstByteBudget::aBodyCutAtItsLimitAsItGoesOn()
{
    // The first body, let go of a while after it came, leaves the second
    // room for all but its last byte: the piece that reaches its limit
    // waits, and once there is room it ends the transfer as it would have.
    constexpr qint64 FirstSize = 384 * 1024;
    constexpr qint64 SecondLimit = 640 * 1024;
    ScriptedServer server;
    QVERIFY(server.start());
    server.stream(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n",
                  "<p>a line of the page</p>\n", 700 * 1024);
    CheckScheduler::Limits limits;
    limits.jobs = 1;
    TransportSettings transport;
    transport.bodyBudget = FirstSize + SecondLimit - 1;
    CheckScheduler scheduler(limits, HostPolicy(), {}, transport);
    QList<qsizetype> sizes(2, -1);
    connect(&scheduler, &CheckScheduler::checked, this, [&](int job) {
        sizes[job] = scheduler.result(job).outcome.body.size();
        QTimer::singleShot(200, &scheduler, [&scheduler, job] { scheduler.releaseBody(job); });
    });
    scheduler.add(QUrl(QString::fromLatin1(server.url("/first"))), FirstSize, true);
    scheduler.add(QUrl(QString::fromLatin1(server.url("/second"))), SecondLimit, true);
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(sizes, (QList<qsizetype>{FirstSize, SecondLimit}));
    QCOMPARE(scheduler.result(1).outcome.error, QString());
    QVERIFY(scheduler.transport().peakBytesHeld() <= transport.bodyBudget);
    QTRY_COMPARE(scheduler.transport().bytesHeld(), 0);
}

void TstByteBudget::pagesGivenAreLetGoOfOnceRead()
{
    // More pages than korvel-check's budget holds, given with --page: each
    // one's body goes once its links are read, so the later ones arrive
    // whole, and the link at the end of each is checked.
    constexpr int Pages = 10;
    constexpr qint64 PageSize = 30 * MiB;
    ScriptedServer server;
    QVERIFY(server.start());
    QStringList arguments{QStringLiteral("--timeout"), QStringLiteral("5"), QStringLiteral("--format"),
                          QStringLiteral("csv")};
    for (int i = 0; i < Pages; ++i) {
        const QByteArray path = "/page/" + QByteArray::number(i);
        server.stream(path, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body><p>",
                      "words of a long page ", PageSize, "<a href=\"/end/" + QByteArray::number(i) + "\">end</a>");
        arguments << QStringLiteral("--page") << QString::fromLatin1(server.url(path));
    }
    server.answer(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\n\r\n");
    const Run run = runProgram(arguments);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    for (int i = 0; i < Pages; ++i)
        QVERIFY2(run.out.contains(server.url("/end/" + QByteArray::number(i))), qPrintable(QString::number(i)));
}

QTEST_GUILESS_MAIN(TstByteBudget)
#include "tst_bytebudget.moc"
