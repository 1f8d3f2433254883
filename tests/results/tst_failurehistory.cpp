// A URL's failures over runs: how the cache carries them on from the file
// of earlier runs (ResultCache::record()), and how they judge a failure now
// (judgeByHistory(), the rule of --fail-after).
#include "results/failurehistory.h"
#include "results/resultcache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime now = QDateTime(QDate(2027, 1, 2), QTime(10, 0), Qt::UTC);
const QString url = QStringLiteral("https://h/x");

enum class Check { Fine, Transient, Other };

ResultCache::Checked checked(Check check, int status)
{
    return ResultCache::Checked{check == Check::Fine, check == Check::Transient, status};
}

} // namespace

Q_DECLARE_METATYPE(Check)

class TstFailureHistory : public QObject
{
    Q_OBJECT

private slots:
    void carriedOn_data();
    void carriedOn();
    void judged_data();
    void judged();
};

void TstFailureHistory::carriedOn_data()
{
    QTest::addColumn<QByteArray>("file");        // the line of earlier runs for the URL; "" none
    QTest::addColumn<qint64>("maxAge");          // --max-cache-age
    QTest::addColumn<QList<Check>>("checks");    // this run's, of the URL
    QTest::addColumn<bool>("broken");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QDateTime>("failingSince"); // invalid: none

    const auto line = [](const char *verdict, int status, const QDateTime &at, int failures, const QDateTime &since) {
        return QByteArray(verdict) + '\t' + QByteArray::number(status) + '\t' + QByteArray::number(at.toSecsSinceEpoch())
               + '\t' + QByteArray::number(failures) + '\t'
               + (since.isValid() ? QByteArray::number(since.toSecsSinceEpoch()) : QByteArray("-")) + '\t'
               + url.toUtf8();
    };
    const qint64 day = 86400;
    const QDateTime since = now.addDays(-3);
    const QList<Check> transient{Check::Transient};
    QTest::newRow("a first failure that may pass later") << QByteArray() << day << transient << true << 1 << now;
    QTest::newRow("a first 404") << QByteArray() << day << QList<Check>{Check::Other} << true << 0 << now;
    QTest::newRow("one more in a row") << line("broken", 503, now.addDays(-1), 1, since) << day << transient << true
                                       << 2 << since;
    QTest::newRow("a 404 after them: failing still, counted from nothing")
        << line("broken", 503, now.addDays(-1), 2, since) << day << QList<Check>{Check::Other} << true << 0 << since;
    QTest::newRow("a 500 after a 404") << line("broken", 404, now.addDays(-1), 0, since) << day << transient << true
                                       << 1 << since;
    QTest::newRow("a fine answer ends it") << line("broken", 503, now.addDays(-1), 2, since) << day
                                           << QList<Check>{Check::Fine} << false << 0 << QDateTime();
    QTest::newRow("after a fine run, from the start") << line("ok", 200, now.addDays(-1), 0, QDateTime()) << day
                                                      << transient << true << 1 << now;
    QTest::newRow("past --max-cache-age, within 30 days: carried on")
        << line("broken", 503, now.addDays(-20), 4, since.addDays(-20)) << qint64(3600) << transient << true << 5
        << since.addDays(-20);
    QTest::newRow("over 30 days old: forgotten") << line("broken", 503, now.addDays(-31), 4, since.addDays(-31))
                                                 << day << transient << true << 1 << now;
    QTest::newRow("checked twice in one run (two ways of writing it): one run")
        << line("broken", 503, now.addDays(-1), 1, since) << day << QList<Check>{Check::Transient, Check::Transient}
        << true << 2 << since;
}

void TstFailureHistory::carriedOn()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, maxAge);
    QFETCH(QList<Check>, checks);
    QFETCH(bool, broken);
    QFETCH(int, failures);
    QFETCH(QDateTime, failingSince);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("links.cache"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write("korvel-check cache 2\n" + (file.isEmpty() ? QByteArray() : file + '\n'));
    written.close();
    ResultCache cache(path, maxAge, now);
    QCOMPARE(cache.load(), QString());
    CacheEntry entry;
    for (const Check check : checks)
        entry = cache.record(url, checked(check, check == Check::Fine ? 200 : 503), now.addSecs(5));
    QCOMPARE(entry.verdict == CacheEntry::Verdict::Broken, broken);
    QCOMPARE(entry.transientFailures, failures);
    // A failure that begins now begins at its check.
    QCOMPARE(entry.failingSince, failingSince == now ? now.addSecs(5) : failingSince);

    // What is written is what the next run reads.
    QCOMPARE(cache.save(), QString());
    const CacheRead read = readCacheFile([&] {
        QFile again(path);
        return again.open(QIODevice::ReadOnly) ? again.readAll() : QByteArray();
    }());
    QCOMPARE(read.error, QString());
    QCOMPARE(read.entries.size(), 1);
    QCOMPARE(read.entries[0].transientFailures, failures);
    QCOMPARE(read.entries[0].failingSince, entry.failingSince);
}

void TstFailureHistory::judged_data()
{
    QTest::addColumn<int>("verdict");            // the result's before: 0 ok, 1 broken
    QTest::addColumn<int>("failures");           // in a row, this run's included
    QTest::addColumn<bool>("failedBefore");      // failing since an earlier run
    QTest::addColumn<int>("failAfter");
    QTest::addColumn<QString>("judged");         // ok, flaky or broken
    QTest::addColumn<QString>("detail");

    QTest::newRow("the first of 3") << 1 << 1 << false << 3 << "flaky"
                                    << "still 503 after 2 retries; flaky: failed in 1 run in a row, broken at 3";
    QTest::newRow("the second of 3") << 1 << 2 << true << 3 << "flaky"
                                     << "still 503 after 2 retries; flaky: failed in 2 runs in a row, broken at 3";
    QTest::newRow("the third of 3") << 1 << 3 << true << 3 << "broken" << "still 503 after 2 retries";
    QTest::newRow("more than asked") << 1 << 7 << true << 3 << "broken" << "still 503 after 2 retries";
    QTest::newRow("at once by default") << 1 << 1 << false << 1 << "broken" << "still 503 after 2 retries";
    QTest::newRow("a 404: at once") << 1 << 0 << true << 3 << "broken" << "still 503 after 2 retries";
    QTest::newRow("fine now: untouched") << 0 << 2 << true << 3 << "ok" << "still 503 after 2 retries";
}

void TstFailureHistory::judged()
{
    QFETCH(int, verdict);
    QFETCH(int, failures);
    QFETCH(bool, failedBefore);
    QFETCH(int, failAfter);
    QFETCH(QString, judged);
    QFETCH(QString, detail);

    CheckResult result;
    result.verdict = verdict == 0 ? CheckResult::Verdict::Ok : CheckResult::Verdict::Broken;
    result.status = 503;
    result.detail = QStringLiteral("still 503 after 2 retries");
    const QDateTime since = failedBefore ? now.addDays(-2) : now;
    CacheEntry history{url, CacheEntry::Verdict::Broken, 503, now, failures, since};
    judgeByHistory(result, history, failAfter);

    const QString shown = result.warnings.has(ResultWarnings::Kind::Flaky) ? QStringLiteral("flaky") : verdictName(result.verdict);
    QCOMPARE(shown, judged);
    QCOMPARE(result.verdict == CheckResult::Verdict::Broken, judged == u"broken");
    QCOMPARE(result.detail, detail);
    QCOMPARE(result.failingSince, failedBefore && verdict == 1 ? since : QDateTime());
}

QTEST_GUILESS_MAIN(TstFailureHistory)
#include "tst_failurehistory.moc"
