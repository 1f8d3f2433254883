#include "results/cacheduration.h"
#include "results/cachefile.h"

#include <QTest>

// The --cache file: written and read back with each URL's history of
// failures, a file of version 1 migrated, refused whole when damaged or
// foreign, and the rules for which verdicts are reused and which entries
// kept; --max-cache-age.
class TestCacheFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrips();
    void refuses_data();
    void refuses();
    void leavesOutUnwritableEntries();
    void reuses_data();
    void reuses();
    void keeps_data();
    void keeps();
    void readsVersion1();
    void parsesDuration_data();
    void parsesDuration();
};

namespace {

const QDateTime noon = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

CacheEntry entry(const QString &url, CacheEntry::Verdict verdict, int status, const QDateTime &at,
                 int transientFailures = 0, const QDateTime &failingSince = {})
{
    return CacheEntry{url, verdict, status, at, transientFailures, failingSince};
}

} // namespace

void TestCacheFile::roundTrips()
{
    const QList<CacheEntry> entries{
        entry("https://h/", CacheEntry::Verdict::Ok, 200, noon),
        entry("https://h/gone?x=%20", CacheEntry::Verdict::Broken, 404, noon.addSecs(-5), 0, noon.addDays(-3)),
        entry("https://unreachable.invalid/", CacheEntry::Verdict::Broken, 0, noon, 4, noon.addDays(-4)),
        entry("https://h/busy", CacheEntry::Verdict::Broken, 503, noon, 1, noon),
        entry("https://h/caf%C3%A9#not-kept-apart", CacheEntry::Verdict::Ok, 203, noon),
    };
    const QByteArray bytes = writeCacheFile(entries);
    QVERIFY(bytes.startsWith("korvel-check cache 2\n"));
    const CacheRead read = readCacheFile(bytes);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.entries.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(read.entries[i].url, entries[i].url);
        QCOMPARE(read.entries[i].verdict, entries[i].verdict);
        QCOMPARE(read.entries[i].status, entries[i].status);
        QCOMPARE(read.entries[i].checkedAt, entries[i].checkedAt);
        QCOMPARE(read.entries[i].transientFailures, entries[i].transientFailures);
        QCOMPARE(read.entries[i].failingSince, entries[i].failingSince);
    }
    QCOMPARE(read.version, 2);
    QCOMPARE(readCacheFile(writeCacheFile({})).entries.size(), 0);
}

void TestCacheFile::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    const QByteArray head = "korvel-check cache 1\n";
    const QByteArray head2 = "korvel-check cache 2\n";
    QTest::newRow("empty file") << QByteArray() << "not a korvel-check cache file";
    QTest::newRow("foreign file") << QByteArray("{\"url\": \"https://h/\"}\n") << "not a korvel-check cache file";
    QTest::newRow("other version") << QByteArray("korvel-check cache 3\nok\t200\t1\t0\t-\thttps://h/\n")
                                   << "another version";
    QTest::newRow("version 0") << QByteArray("korvel-check cache 0\n") << "another version";
    QTest::newRow("version 2, a line of version 1") << head2 + "ok\t200\t1\thttps://h/\n"
                                                    << "line 2: expected six fields";
    QTest::newRow("version 1, a line of version 2") << head + "ok\t200\t1\t0\t-\thttps://h/\n"
                                                    << "line 2: bad URL";
    QTest::newRow("a fine URL with failures") << head2 + "ok\t200\t10\t1\t-\thttps://h/\n"
                                              << "line 2: bad count of failures";
    QTest::newRow("a fine URL failing since a time") << head2 + "ok\t200\t10\t0\t5\thttps://h/\n"
                                                     << "line 2: a fine URL failing since";
    QTest::newRow("a broken URL failing since no time") << head2 + "broken\t500\t10\t1\t-\thttps://h/\n"
                                                        << "line 2: bad time of the first failure";
    QTest::newRow("failing since after its check") << head2 + "broken\t500\t10\t1\t11\thttps://h/\n"
                                                   << "line 2: bad time of the first failure";
    QTest::newRow("failures too many to count") << head2 + "broken\t500\t10\t10000\t5\thttps://h/\n"
                                                << "line 2: bad count of failures";
    QTest::newRow("failures negative") << head2 + "broken\t500\t10\t-1\t5\thttps://h/\n"
                                       << "line 2: bad count of failures";
    QTest::newRow("cut mid-line") << head + "ok\t200\t1765886400\thttps://h/a" << "ends in the middle of a line";
    QTest::newRow("unknown verdict") << head + "fine\t200\t1\thttps://h/\n" << "line 2: unknown verdict";
    QTest::newRow("status not a number") << head + "ok\t2x0\t1\thttps://h/\n" << "line 2: bad status";
    QTest::newRow("status too long") << head + "ok\t2000\t1\thttps://h/\n" << "line 2: bad status";
    QTest::newRow("negative time") << head + "ok\t200\t-1\thttps://h/\n" << "line 2: bad time";
    QTest::newRow("empty URL") << head + "ok\t200\t1\t\n" << "line 2: bad URL";
    QTest::newRow("space in URL") << head + "ok\t200\t1\thttps://h/a b\n" << "line 2: bad URL";
    QTest::newRow("tab in URL") << head + "ok\t200\t1\thttps://h/\tx\n" << "line 2: bad URL";
    QTest::newRow("too few fields") << head + "ok\t200\thttps://h/\n" << "line 2: expected four fields";
    QTest::newRow("blank line") << head + "ok\t200\t1\thttps://h/\n\n" << "line 3: expected four fields";
    QTest::newRow("damage after good lines") << head + "ok\t200\t1\thttps://h/\nok\t200\tX\thttps://h/b\n"
                                             << "line 3: bad time";
    QTest::newRow("NUL byte") << head + QByteArray("ok\t200\t1\thttps://h/\0x\n", 22) << "line 2: bad URL";
}

void TestCacheFile::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const CacheRead read = readCacheFile(bytes);
    QVERIFY2(read.error.contains(error), qPrintable(read.error));
    QCOMPARE(read.entries.size(), 0);
}

void TestCacheFile::leavesOutUnwritableEntries()
{
    const QByteArray bytes = writeCacheFile({
        entry("https://h/good", CacheEntry::Verdict::Ok, 200, noon),
        entry("", CacheEntry::Verdict::Ok, 200, noon),
        entry("https://h/line\nbreak", CacheEntry::Verdict::Ok, 200, noon),
        entry("https://h/no-time", CacheEntry::Verdict::Ok, 200, QDateTime()),
    });
    const CacheRead read = readCacheFile(bytes);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.entries.size(), 1);
    QCOMPARE(read.entries[0].url, QStringLiteral("https://h/good"));
}

void TestCacheFile::reuses_data()
{
    QTest::addColumn<int>("verdict"); // 0 fine, 1 broken
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<qint64>("maxAge");
    QTest::addColumn<bool>("reused");

    QTest::newRow("fresh fine") << 0 << qint64(60) << qint64(600) << true;
    QTest::newRow("at the limit") << 0 << qint64(600) << qint64(600) << true;
    QTest::newRow("a second too old") << 0 << qint64(601) << qint64(600) << false;
    QTest::newRow("broken never reused") << 1 << qint64(0) << qint64(600) << false;
    QTest::newRow("from the future") << 0 << qint64(-1) << qint64(600) << false;
    QTest::newRow("zero age allowed") << 0 << qint64(0) << qint64(0) << true;
}

void TestCacheFile::reuses()
{
    QFETCH(int, verdict);
    QFETCH(qint64, ageSeconds);
    QFETCH(qint64, maxAge);
    QFETCH(bool, reused);
    const CacheEntry cached = entry("https://h/", verdict == 0 ? CacheEntry::Verdict::Ok : CacheEntry::Verdict::Broken,
                                    200, noon.addSecs(-ageSeconds));
    QCOMPARE(cacheEntryReusable(cached, noon, maxAge), reused);
}

void TestCacheFile::parsesDuration_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds"); // -1: refused

    QTest::newRow("seconds") << "90s" << qint64(90);
    QTest::newRow("minutes") << "10m" << qint64(600);
    QTest::newRow("hours") << "2h" << qint64(7200);
    QTest::newRow("days") << "1d" << qint64(86400);
    QTest::newRow("zero") << "0s" << qint64(0);
    QTest::newRow("no unit") << "90" << qint64(-1);
    QTest::newRow("unit only") << "d" << qint64(-1);
    QTest::newRow("unknown unit") << "2w" << qint64(-1);
    QTest::newRow("upper-case unit") << "2H" << qint64(-1);
    QTest::newRow("negative") << "-1d" << qint64(-1);
    QTest::newRow("fraction") << "1.5h" << qint64(-1);
    QTest::newRow("two units") << "1h30m" << qint64(-1);
    QTest::newRow("space") << "1 d" << qint64(-1);
    QTest::newRow("too long") << "999999999999999d" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestCacheFile::parsesDuration()
{
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    QString error;
    const std::optional<qint64> read = parseCacheDuration(text, &error);
    if (seconds < 0) {
        QVERIFY(!read);
        QVERIFY2(error.startsWith(QStringLiteral("--max-cache-age ")), qPrintable(error));
        QVERIFY2(error.contains(u"such as 90s"), qPrintable(error));
    } else {
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(*read, seconds);
    }
    QCOMPARE(defaultCacheAgeSeconds, qint64(86400));
}

void TestCacheFile::keeps_data()
{
    QTest::addColumn<int>("verdict"); // 0 fine, 1 broken
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<qint64>("maxAge");
    QTest::addColumn<bool>("kept");

    const qint64 day = 86400;
    QTest::newRow("fine, young enough") << 0 << qint64(60) << qint64(600) << true;
    QTest::newRow("fine, too old") << 0 << qint64(601) << qint64(600) << false;
    QTest::newRow("broken, older than the verdicts: its history stays") << 1 << 29 * day << qint64(600) << true;
    QTest::newRow("broken, 30 days") << 1 << 30 * day << qint64(600) << true;
    QTest::newRow("broken, a second past 30 days") << 1 << 30 * day + 1 << qint64(600) << false;
    QTest::newRow("broken, verdicts kept longer than history") << 1 << 40 * day << 60 * day << true;
    QTest::newRow("broken, from the future") << 1 << qint64(-1) << qint64(600) << false;
}

void TestCacheFile::keeps()
{
    QFETCH(int, verdict);
    QFETCH(qint64, ageSeconds);
    QFETCH(qint64, maxAge);
    QFETCH(bool, kept);
    const CacheEntry cached = entry("https://h/", verdict == 0 ? CacheEntry::Verdict::Ok : CacheEntry::Verdict::Broken,
                                    503, noon.addSecs(-ageSeconds), verdict, noon.addSecs(-ageSeconds));
    QCOMPARE(cacheEntryKept(cached, noon, maxAge), kept);
}

void TestCacheFile::readsVersion1()
{
    // An older version's file: its broken URLs fail since their check, with
    // no count of failures; written again, it is of this version.
    const QByteArray old = "korvel-check cache 1\n"
                           "ok\t200\t1765886400\thttps://h/fine\n"
                           "broken\t503\t1765880000\thttps://h/busy\n";
    const CacheRead read = readCacheFile(old);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.version, 1);
    QCOMPARE(read.entries.size(), 2);
    QCOMPARE(read.entries[0].failingSince, QDateTime());
    QCOMPARE(read.entries[1].transientFailures, 0);
    QCOMPARE(read.entries[1].failingSince, QDateTime::fromSecsSinceEpoch(1765880000, Qt::UTC));
    QCOMPARE(writeCacheFile(read.entries), QByteArray("korvel-check cache 2\n"
                                                      "ok\t200\t1765886400\t0\t-\thttps://h/fine\n"
                                                      "broken\t503\t1765880000\t0\t1765880000\thttps://h/busy\n"));
}

QTEST_APPLESS_MAIN(TestCacheFile)
#include "tst_cachefile.moc"
