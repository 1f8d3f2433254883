// korvel-check's second chance for failures that may pass later, run as a
// process against a server on a loopback address: a URL failing now asked
// again at the end of the run, what is never asked again (a 404, a host that
// does not exist), --no-recheck, and no pause when nothing failed; then the
// history of failures the --cache file keeps: --fail-after over several runs
// of one file, since when a URL fails, a file of version 1 migrated, and how
// long the history is kept.
#include "loopbackserver.h"
#include "programrun.h"
#include "testfiles.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

// The results of a jsonl report by URL.
QHash<QString, QJsonObject> resultsByUrl(const QByteArray &jsonl)
{
    QHash<QString, QJsonObject> results;
    for (const QByteArray &line : jsonl.split('\n')) {
        const QJsonObject result = QJsonDocument::fromJson(line).object();
        if (result.contains(u"url"))
            results.insert(result.value(u"url").toString(), result);
    }
    return results;
}

QDateTime wholeSecondsNow()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
}

QByteArray seconds(const QDateTime &at)
{
    return QByteArray::number(at.toSecsSinceEpoch());
}

QString isoTime(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODate);
}

} // namespace

class TstSecondChance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void secondChance_data();
    void secondChance();
    void crawledPageReadAtItsSecondChance();
    void failAfterOverRuns_data();
    void failAfterOverRuns();
    void historyInTheFile_data();
    void historyInTheFile();
    void textReport_data();
    void textReport();

private:
    // Runs korvel-check on /now with the cache and options, its report in
    // jsonl; the result of /now.
    QJsonObject runOnce(const QStringList &options, int *exitCode = nullptr);

    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_failuresLeft = 0; // /flaky answers 500 this many times, then 200
    int m_nowStatus = 200;  // what /now answers
};

void TstSecondChance::init()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    m_server->setHandler([this](const Request &request) {
        if (request.path == "/flaky")
            return Reply{LoopbackServer::answer(m_failuresLeft-- > 0 ? 500 : 200)};
        if (request.path == "/missing")
            return Reply{LoopbackServer::answer(404)};
        if (request.path == "/now")
            return Reply{LoopbackServer::answer(m_nowStatus)};
        // A site whose second page fails the first time it is read.
        const QByteArray html = "Content-Type: text/html\r\n";
        if (request.path == "/site/index.html")
            return Reply{LoopbackServer::answer(200, html, "<a href=\"flaky.html\">f</a>")};
        if (request.path == "/site/flaky.html")
            return Reply{m_failuresLeft-- > 0 ? LoopbackServer::answer(502)
                                              : LoopbackServer::answer(200, html, "<a href=\"deep.html\">d</a>")};
        return Reply{LoopbackServer::answer(200)};
    });
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QJsonObject TstSecondChance::runOnce(const QStringList &options, int *exitCode)
{
    const QString url = QString::fromLatin1(m_server->url("/now"));
    const Run run = runProgram(QStringList{"--format", "jsonl", "--no-progress", "--retries", "0", "--recheck-delay",
                                           "0", "--cache", m_dir->filePath("links.cache")}
                               + options + QStringList{url});
    if (exitCode)
        *exitCode = run.exitCode;
    return resultsByUrl(run.out).value(url);
}

void TstSecondChance::secondChance_data()
{
    QTest::addColumn<QString>("path");       // on the server; "" for a host that does not exist
    QTest::addColumn<int>("failures");       // the first answers of /flaky that are 500
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("requests");       // of the path

    // A pause of 60 s where none is to be waited: the run would outlast
    // the 30 s a run is given.
    const QStringList quick{"--recheck-delay", "0.2"};
    const QStringList long_{"--recheck-delay", "60"};
    QTest::newRow("failing now, fine at the end") << "/flaky" << 1 << quick << "ok" << 200 << 2;
    QTest::newRow("failing twice: broken") << "/flaky" << 2 << quick << "broken" << 500 << 2;
    QTest::newRow("--no-recheck: judged by the first answer")
        << "/flaky" << 1 << QStringList{"--no-recheck"} << "broken" << 500 << 1;
    QTest::newRow("404: judged at once, nothing waited") << "/missing" << 0 << long_ << "broken" << 404 << 1;
    QTest::newRow("nothing failed: no pause") << "/flaky" << 0 << long_ << "ok" << 200 << 1;
    QTest::newRow("a host that does not exist: not asked again, nothing waited")
        << QString() << 0 << long_ << "broken" << 0 << 0;
}

void TstSecondChance::secondChance()
{
    QFETCH(QString, path);
    QFETCH(int, failures);
    QFETCH(QStringList, options);
    QFETCH(QString, verdict);
    QFETCH(int, status);
    QFETCH(int, requests);

    m_failuresLeft = failures;
    // A name longer than DNS allows: the C library refuses it without asking
    // any server, so no query leaves the machine.
    const QString label(60, u'a');
    const QString url = path.isEmpty() ? "http://" + label + '.' + label + '.' + label + '.' + label + '.' + label
                                             + ".invalid/"
                                       : QString::fromLatin1(m_server->url(path.toLatin1()));
    // --retries 0: the 500 is not the scheduler's to retry anyway, but the
    // count of requests says only the second chance asked again.
    const Run run = runProgram(QStringList{"--format", "jsonl", "--no-progress", "--retries", "0"} + options
                               + QStringList{url});
    QCOMPARE(run.exitCode, verdict == u"ok" ? 0 : 1);
    const QJsonObject result = resultsByUrl(run.out).value(url);
    QCOMPARE(result.value(u"verdict").toString(), verdict);
    QCOMPARE(result.value(u"status").toInt(), status);
    if (!path.isEmpty())
        QCOMPARE(m_server->requestCount(path.toLatin1()), requests);
    else
        QVERIFY2(result.value(u"detail").toString().contains(u"resolve"), qPrintable(result.value(u"detail").toString()));
}

void TstSecondChance::crawledPageReadAtItsSecondChance()
{
    // The crawl waits for the page; read at its second chance, its links are
    // checked as any.
    m_failuresLeft = 1;
    const Run run = runProgram({"--format", "jsonl", "--no-progress", "--recheck-delay", "0.1", "--recurse",
                                QString::fromLatin1(m_server->url("/site/index.html"))});
    QCOMPARE(run.exitCode, 0);
    const QHash<QString, QJsonObject> results = resultsByUrl(run.out);
    QCOMPARE(results.value(QString::fromLatin1(m_server->url("/site/flaky.html"))).value(u"verdict").toString(),
             QStringLiteral("ok"));
    QCOMPARE(results.value(QString::fromLatin1(m_server->url("/site/deep.html"))).value(u"verdict").toString(),
             QStringLiteral("ok"));
    QCOMPARE(m_server->requestCount("/site/flaky.html"), 2);
    QCOMPARE(m_server->requestCount("/site/deep.html"), 1);
}

void TstSecondChance::failAfterOverRuns_data()
{
    QTest::addColumn<QList<int>>("answers");     // what /now answers in each run, in its first and second chance
    QTest::addColumn<QStringList>("verdicts");   // of each run: ok, flaky (ok with the warning) or broken
    QTest::addColumn<QList<int>>("failingSince"); // each run's: the run it fails since, from 0; -1: none shown

    QTest::newRow("failing in three runs: flaky, flaky, broken")
        << QList<int>{500, 500, 500} << QStringList{"flaky", "flaky", "broken"} << QList<int>{-1, 0, 0};
    QTest::newRow("a fine answer starts the count again")
        << QList<int>{503, 200, 500, 500, 502} << QStringList{"flaky", "ok", "flaky", "flaky", "broken"}
        << QList<int>{-1, -1, -1, 2, 2};
    // A 429 after the retries is a wall against robots, whatever its history.
    QTest::newRow("429 is blocked in every run") << QList<int>{429, 429, 429} << QStringList{"blocked", "blocked", "blocked"}
                                            << QList<int>{-1, -1, -1};
    QTest::newRow("a 404 is broken at once") << QList<int>{404, 404} << QStringList{"broken", "broken"}
                                             << QList<int>{-1, 0};
    QTest::newRow("a 404 then a 500: the count starts at the 500")
        << QList<int>{404, 500, 500, 500} << QStringList{"broken", "flaky", "flaky", "broken"}
        << QList<int>{-1, 0, 0, 0};
}

void TstSecondChance::failAfterOverRuns()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, verdicts);
    QFETCH(QList<int>, failingSince);

    // Each run a second apart at least: the file keeps whole seconds, and
    // "failing since" names the run that began it.
    QList<QDateTime> startOf;
    for (qsizetype run = 0; run < answers.size(); ++run) {
        if (run > 0)
            QTest::qWait(int(1100 - startOf.last().msecsTo(QDateTime::currentDateTimeUtc()) % 1000));
        startOf.append(QDateTime::currentDateTimeUtc());
        m_nowStatus = answers.at(run);
        int exitCode = -1;
        // --max-cache-age 0s: a fine verdict is never taken from the file,
        // and the history of failures is kept all the same.
        const QJsonObject result = runOnce({"--fail-after", "3", "--max-cache-age", "0s"}, &exitCode);
        const QString verdict = verdicts.at(run);
        const QString shown = result.value(u"verdict").toString()
                              + (result.value(u"warnings").toArray().contains(u"flaky"_qs) ? "+flaky" : "");
        const QString expected = verdict == u"flaky" ? QStringLiteral("ok+flaky") : verdict;
        QVERIFY2(shown == expected, qPrintable(QStringLiteral("run %1: %2, not %3").arg(run).arg(shown, expected)));
        QCOMPARE(result.value(u"status").toInt(), answers.at(run));
        QCOMPARE(exitCode, verdict == u"broken" ? 1 : 0);
        const int since = failingSince.at(run);
        const QString sinceShown = result.value(u"failing_since").toString();
        if (since < 0) {
            QVERIFY2(!result.contains(u"failing_since"), qPrintable(sinceShown));
        } else {
            // Within the run that began it, in whole seconds.
            const QDateTime at = QDateTime::fromString(sinceShown, Qt::ISODate);
            QVERIFY2(at.isValid() && at.toSecsSinceEpoch() >= startOf.at(since).toSecsSinceEpoch()
                         && (since + 1 == startOf.size() || at < startOf.at(since + 1)),
                     qPrintable(QStringLiteral("run %1: failing since %2").arg(run).arg(sinceShown)));
        }
    }
    QVERIFY(readTestFile(m_dir->filePath("links.cache")).startsWith("korvel-check cache 2\n"));
    // Every run asked twice where it failed in a way that may pass later.
    int requests = 0;
    for (const int status : answers)
        requests += status == 200 || status == 404 ? 1 : 2;
    QCOMPARE(m_server->requestCount("/now"), requests);
}

void TstSecondChance::historyInTheFile_data()
{
    QTest::addColumn<QByteArray>("file");       // URL stands for /now's address
    QTest::addColumn<QStringList>("options");   // beside --cache and --fail-after 2
    QTest::addColumn<bool>("broken");           // else flaky
    QTest::addColumn<QDateTime>("failingSince"); // invalid: none shown
    QTest::addColumn<QString>("warning");       // a part of the run's warning; empty: none

    const QDateTime now = wholeSecondsNow();
    const QByteArray v1 = "korvel-check cache 1\n";
    const QByteArray v2 = "korvel-check cache 2\n";
    const QStringList none;
    QTest::newRow("version 1: migrated, failing since its check")
        << v1 + "broken\t500\t" + seconds(now.addSecs(-3600)) + "\tURL\n" << none << false << now.addSecs(-3600)
        << QString();
    QTest::newRow("version 2: failed once, two days ago; kept past --max-cache-age")
        << v2 + "broken\t503\t" + seconds(now.addDays(-2)) + "\t1\t" + seconds(now.addDays(-3)) + "\tURL\n"
        << QStringList{"--max-cache-age", "1h"} << true << now.addDays(-3) << QString();
    QTest::newRow("history 31 days old: forgotten")
        << v2 + "broken\t503\t" + seconds(now.addDays(-31)) + "\t1\t" + seconds(now.addDays(-32)) + "\tURL\n"
        << none << false << QDateTime() << QString();
    QTest::newRow("a 404 a day ago: failing since then, counted from now")
        << v2 + "broken\t404\t" + seconds(now.addDays(-1)) + "\t0\t" + seconds(now.addDays(-1)) + "\tURL\n" << none
        << false << now.addDays(-1) << QString();
    QTest::newRow("failing since after its check: not trusted")
        << v2 + "broken\t503\t" + seconds(now.addDays(-2)) + "\t1\t" + seconds(now.addDays(-1)) + "\tURL\n" << none
        << false << QDateTime() << QStringLiteral("line 2: bad time of the first failure");
    QTest::newRow("a fine URL with failures: not trusted")
        << v2 + "ok\t200\t" + seconds(now.addDays(-2)) + "\t3\t-\tURL\n" << none << false << QDateTime()
        << QStringLiteral("line 2: bad count of failures");
    QTest::newRow("version 1 lines in a version 2 file: not trusted")
        << v2 + "broken\t503\t" + seconds(now.addDays(-2)) + "\tURL\n" << none << false << QDateTime()
        << QStringLiteral("line 2: expected six fields");
}

void TstSecondChance::historyInTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, options);
    QFETCH(bool, broken);
    QFETCH(QDateTime, failingSince);
    QFETCH(QString, warning);

    const QString cache = m_dir->filePath("links.cache");
    QVERIFY(writeTestFile(cache, file.replace("URL", m_server->url("/now"))));
    m_nowStatus = 503;
    const QString url = QString::fromLatin1(m_server->url("/now"));
    const Run run = runProgram(QStringList{"--format", "jsonl", "--no-progress", "--retries", "0", "--recheck-delay",
                                           "0", "--cache", cache, "--fail-after", "2"}
                               + options + QStringList{url});
    const QJsonObject result = resultsByUrl(run.out).value(url);
    QCOMPARE(run.exitCode, broken ? 1 : 0);
    QCOMPARE(result.value(u"verdict").toString(), broken ? QStringLiteral("broken") : QStringLiteral("ok"));
    QCOMPARE(result.value(u"warnings").toArray().contains(u"flaky"_qs), !broken);
    QCOMPARE(result.value(u"failing_since").toString(), failingSince.isValid() ? isoTime(failingSince) : QString());
    if (warning.isEmpty())
        QCOMPARE(run.err, QByteArray());
    else
        QVERIFY2(run.err.contains(warning.toUtf8()), run.err.constData());
    // Written back in this version, with this run's failure counted.
    const QByteArray written = readTestFile(cache);
    QVERIFY2(written.startsWith("korvel-check cache 2\nbroken\t503\t"), written.constData());
    QVERIFY2(written.endsWith("\t" + QByteArray(broken ? "2" : "1") + '\t'
                              + (failingSince.isValid() ? seconds(failingSince) : QByteArray()) + "\t"
                              + m_server->url("/now") + '\n')
                 || !failingSince.isValid(),
             written.constData());
}

void TstSecondChance::textReport_data()
{
    QTest::addColumn<QString>("failAfter");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("shown"); // the report; SINCE the time the URL fails since, URL its address

    QTest::newRow("flaky, after the broken links")
        << "3" << QStringList() << QByteArray("flaky, not broken yet:\nok      503 other      TIME URL (flaky: failed in 2 runs in a "
                                              "row, broken at 3, failing since SINCE)\n");
    QTest::newRow("flaky, not under --broken-only") << "3" << QStringList{"--broken-only"} << QByteArray();
    QTest::newRow("broken, failing since") << "2" << QStringList()
                                           << QByteArray("command line\n  URL (503 other, failing since SINCE)\n");
}

void TstSecondChance::textReport()
{
    QFETCH(QString, failAfter);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, shown);

    const QDateTime since = wholeSecondsNow().addDays(-2);
    const QString cache = m_dir->filePath("links.cache");
    QVERIFY(writeTestFile(cache, "korvel-check cache 2\nbroken\t503\t" + seconds(since.addSecs(60)) + "\t1\t"
                                     + seconds(since) + '\t' + m_server->url("/now") + '\n'));
    m_nowStatus = 503;
    const Run run = runProgram(QStringList{"--no-progress", "--retries", "0", "--recheck-delay", "0", "--cache", cache,
                                           "--fail-after", failAfter, "--color", "never"}
                               + options + QStringList{QString::fromLatin1(m_server->url("/now"))});
    QByteArray expected = shown;
    expected.replace("SINCE", isoTime(since).toLatin1()).replace("URL", m_server->url("/now"));
    // The time a check took is the run's to say.
    QByteArray out = run.out;
    static const QRegularExpression took(QStringLiteral(" +[0-9]+ ms "));
    out = QString::fromUtf8(out).replace(took, QStringLiteral("      TIME ")).toUtf8();
    QCOMPARE(out, expected);
}

QTEST_GUILESS_MAIN(TstSecondChance)
#include "tst_secondchance.moc"
