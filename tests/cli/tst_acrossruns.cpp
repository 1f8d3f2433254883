// korvel-check across runs and machines, run as a process against servers on
// loopback addresses: the --cache file reused, expired, damaged and foreign
// (the servers' request counts prove what was asked again), --accept's codes
// and ranges, --shard sharing every URL out exactly once, and JSON Lines in
// the order results complete.
#include "loopbackserver.h"
#include "programrun.h"
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

// The results of a jsonl report, in the order of its lines; empty when any
// line is not one JSON object.
QList<QJsonObject> jsonLines(const QByteArray &bytes)
{
    QList<QJsonObject> objects;
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return {};
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return {};
        objects.append(document.object());
    }
    return objects;
}

// The test's own FNV-1a 64 of a host name, to say which shard a host falls in
// without asking the program's code.
int shardOf(const QByteArray &host, int count)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char c : host.toLower()) {
        hash ^= quint8(c);
        hash *= 1099511628211ULL;
    }
    return int(hash % quint64(count)) + 1;
}

// Answers /code/NNN with status NNN, /slow after a while, a page of links at
// /page.html, and 200 for everything else.
Reply answerByPath(const Request &request, const QByteArray &page = {})
{
    if (request.path.startsWith("/code/"))
        return Reply{LoopbackServer::answer(request.path.mid(6).toInt())};
    if (request.path == "/slow")
        return Reply{LoopbackServer::answer(200), 400};
    if (request.path == "/page.html")
        return Reply{LoopbackServer::answer(200, "Content-Type: text/html\r\n", page)};
    return Reply{LoopbackServer::answer(200)};
}

QByteArray cacheLine(const char *verdict, int status, const QDateTime &at, const QByteArray &url)
{
    return QByteArray(verdict) + '\t' + QByteArray::number(status) + '\t' + QByteArray::number(at.toSecsSinceEpoch())
           + '\t' + url + '\n';
}

} // namespace

class TstAcrossRuns : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cacheSparesRequests();
    void cacheEntries_data();
    void cacheEntries();
    void cacheFileKeepsRecentVerdicts();
    void cacheHoldsNoPassword();
    void acceptedAnswers_data();
    void acceptedAnswers();
    void shardsShareEveryUrlOnce_data();
    void shardsShareEveryUrlOnce();
    void jsonLinesInCompletionOrder();

private:
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstAcrossRuns::init()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    m_server->setHandler([](const Request &request) { return answerByPath(request); });
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstAcrossRuns::cacheSparesRequests()
{
    // A URL list and a page's links: the fine ones are asked once over two
    // runs, the broken one twice; the page itself is fetched every run for
    // its links, and its links are taken from the cache.
    const QByteArray page = "<a href=\"/linked\">l</a> <a href=\"/code/410\">gone</a>";
    m_server->setHandler([&](const Request &request) { return answerByPath(request, page); });
    const QString urls = m_dir->filePath("urls.txt");
    QVERIFY(writeTestFile(urls, m_server->url("/a") + '\n' + m_server->url("/code/404") + '\n'));
    const QString cache = m_dir->filePath("links.cache");
    const QStringList arguments{"--cache", cache, "-f", urls, "--page", m_server->url("/page.html"), "--format",
                                "jsonl"};

    const Run first = runProgram(arguments);
    QCOMPARE(first.exitCode, 1);
    QCOMPARE(first.err, QByteArray());
    QVERIFY(readTestFile(cache).startsWith("korvel-check cache 2\n"));
    const Run second = runProgram(arguments);
    QCOMPARE(second.exitCode, 1);
    QCOMPARE(second.err, QByteArray());

    QCOMPARE(m_server->requestCount("/a"), 1);
    QCOMPARE(m_server->requestCount("/linked"), 1);
    QCOMPARE(m_server->requestCount("/code/404"), 2);
    QCOMPARE(m_server->requestCount("/code/410"), 2);
    QCOMPARE(m_server->requestCount("/page.html"), 2);

    QMap<QString, QJsonObject> byUrl;
    for (const QJsonObject &result : jsonLines(second.out))
        byUrl.insert(result.value(u"url").toString(), result);
    QCOMPARE(byUrl.size(), 5);
    const QJsonObject cached = byUrl.value(QString::fromLatin1(m_server->url("/a")));
    QCOMPARE(cached.value(u"verdict").toString(), QStringLiteral("ok"));
    QCOMPARE(cached.value(u"detail").toString(), QStringLiteral("cached"));
    QCOMPARE(cached.value(u"status").toInt(), 200);
    QCOMPARE(byUrl.value(QString::fromLatin1(m_server->url("/linked"))).value(u"detail").toString(),
             QStringLiteral("cached"));
    const QJsonObject rechecked = byUrl.value(QString::fromLatin1(m_server->url("/code/404")));
    QCOMPARE(rechecked.value(u"verdict").toString(), QStringLiteral("broken"));
    QCOMPARE(rechecked.value(u"detail").toString(), QString());
    QCOMPARE(byUrl.value(QString::fromLatin1(m_server->url("/page.html"))).value(u"detail").toString(), QString());

    // The text report says so too, listing every URL.
    const Run text = runProgram({"--cache", cache, "--verbose", QString::fromLatin1(m_server->url("/a"))});
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.startsWith("ok      200 OK            0 ms " + m_server->url("/a") + " (cached)\n"), text.out);
    QCOMPARE(m_server->requestCount("/a"), 1);
}

void TstAcrossRuns::cacheEntries_data()
{
    QTest::addColumn<QByteArray>("file");     // URL stands for the checked URL's normalised form
    QTest::addColumn<QStringList>("options"); // beside --cache FILE and the URL
    QTest::addColumn<QString>("given");       // the URL as given; URL as above
    QTest::addColumn<bool>("asked");          // whether the server is asked
    QTest::addColumn<QString>("warning");     // a part of the warning; empty: none
    QTest::addColumn<bool>("replaced");       // the file is a cache with this run's verdict afterwards

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray head = "korvel-check cache 1\n";
    const QString url = QStringLiteral("URL");
    const QStringList none;
    QTest::newRow("a fine verdict a minute old") << head + cacheLine("ok", 200, now.addSecs(-60), "URL") << none
                                                 << url << false << QString() << true;
    QTest::newRow("two hours old, at most 1h") << head + cacheLine("ok", 200, now.addSecs(-7200), "URL")
                                               << QStringList{"--max-cache-age", "1h"} << url << true << QString()
                                               << true;
    QTest::newRow("two hours old, at most 3h") << head + cacheLine("ok", 200, now.addSecs(-7200), "URL")
                                               << QStringList{"--max-cache-age=3h"} << url << false << QString()
                                               << true;
    QTest::newRow("two days old, at most the default day")
        << head + cacheLine("ok", 200, now.addSecs(-2 * 86400), "URL") << none << url << true << QString() << true;
    QTest::newRow("90 s old, at most 90s") << head + cacheLine("ok", 200, now.addSecs(-30), "URL")
                                           << QStringList{"--max-cache-age", "90s"} << url << false << QString()
                                           << true;
    QTest::newRow("broken a minute ago: asked again") << head + cacheLine("broken", 404, now.addSecs(-60), "URL")
                                                      << none << url << true << QString() << true;
    QTest::newRow("from the future: not trusted") << head + cacheLine("ok", 200, now.addSecs(3600), "URL") << none
                                                  << url << true << QString() << true;
    QTest::newRow("a status this run does not accept")
        << head + cacheLine("ok", 403, now.addSecs(-60), "URL") << none << url << true << QString() << true;
    QTest::newRow("a status this run accepts too")
        << head + cacheLine("ok", 403, now.addSecs(-60), "URL") << QStringList{"--accept", "200..299,403"} << url
        << false << QString() << true;
    QTest::newRow("found by its normalised URL")
        << head + cacheLine("ok", 200, now.addSecs(-60), "URL") << none << QStringLiteral("HTTP://HOST/x/../cached#top")
        << false << QString() << true;
    QTest::newRow("a line that does not read: damaged")
        << head + cacheLine("ok", 200, now.addSecs(-60), "URL") + "ok\t200\tyesterday\tURL\n" << none << url << true
        << QStringLiteral("damaged cache file, line 3: bad time") << true;
    QTest::newRow("cut in the middle of a line")
        << head + cacheLine("ok", 200, now.addSecs(-60), "URL").chopped(1) << none << url << true
        << QStringLiteral("ends in the middle of a line") << true;
    QTest::newRow("another version") << "korvel-check cache 3\n" + cacheLine("ok", 200, now.addSecs(-60), "URL")
                                     << none << url << true << QStringLiteral("another version") << true;
    QTest::newRow("not a cache: left as it is") << QByteArray("URL ok\n") << none << url << true
                                                << QStringLiteral("is not a korvel-check cache file") << false;
    QTest::newRow("an empty file") << QByteArray() << none << url << true << QString() << true;
}

void TstAcrossRuns::cacheEntries()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, options);
    QFETCH(QString, given);
    QFETCH(bool, asked);
    QFETCH(QString, warning);
    QFETCH(bool, replaced);

    const QByteArray url = m_server->url("/cached");
    const QByteArray host = url.mid(7, url.indexOf('/', 7) - 7);
    file.replace("URL", url);
    given.replace(QStringLiteral("URL"), QString::fromLatin1(url)).replace(QStringLiteral("HOST"), QString::fromLatin1(host));
    const QString cache = m_dir->filePath("links.cache");
    QVERIFY(writeTestFile(cache, file));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    m_server->setHandler([](const Request &request) {
        return request.path == "/cached" ? Reply{LoopbackServer::answer(403)} : answerByPath(request);
    });
    const bool accepts403 = options.contains(u"200..299,403");
    const Run run = runProgram(QStringList{"--cache", cache, "--format", "jsonl"} + options + QStringList{given});
    QCOMPARE(run.exitCode, asked && !accepts403 ? 1 : 0);
    QCOMPARE(m_server->requestCount("/cached"), asked ? 1 : 0);
    const QList<QJsonObject> results = jsonLines(run.out);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].value(u"detail").toString(), asked ? QString() : QStringLiteral("cached"));
    if (warning.isEmpty()) {
        QCOMPARE(run.err, QByteArray());
    } else {
        QVERIFY2(run.err.startsWith("korvel-check: warning: "), run.err);
        QVERIFY2(run.err.contains(warning.toUtf8()), run.err);
    }

    const QByteArray after = readTestFile(cache);
    if (!replaced) {
        QCOMPARE(after, file);
        return;
    }
    // A file of version 1 (as each row's is) is written back in version 2.
    QVERIFY2(after.startsWith("korvel-check cache 2\n"), after);
    const QList<QByteArray> lines = after.split('\n');
    QCOMPARE(lines.size(), 3); // the first line, the URL's, and the end
    const QList<QByteArray> fields = lines[1].split('\t');
    QCOMPARE(fields.size(), 6);
    QCOMPARE(fields[5], url);
    if (asked) {
        QCOMPARE(fields[0], accepts403 ? QByteArray("ok") : QByteArray("broken"));
        QCOMPARE(fields[1], QByteArray("403"));
        QVERIFY(fields[2].toLongLong() >= before.toSecsSinceEpoch());
    } else {
        // A verdict taken keeps its own time: it ages from its check. It
        // has no failures.
        const QList<QByteArray> given = file.sliced(file.indexOf('\n') + 1).split('\n').first().split('\t');
        QCOMPARE(fields.first(3), given.first(3));
        QCOMPARE(fields[3] + '\t' + fields[4], QByteArray("0\t-"));
    }
}

void TstAcrossRuns::cacheFileKeepsRecentVerdicts()
{
    // Verdicts of URLs this run does not check stay while they are young
    // enough to be used; older ones go. The file is in URL order.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString cache = m_dir->filePath("links.cache");
    QVERIFY(writeTestFile(cache, "korvel-check cache 1\n" + cacheLine("ok", 200, now.addSecs(-600), "https://z.test/young")
                                 + cacheLine("broken", 404, now.addSecs(-600), "https://a.test/young")
                                 + cacheLine("ok", 200, now.addSecs(-7200), "https://m.test/old")));
    const Run run = runProgram({"--cache", cache, "--max-cache-age", "1h", QString::fromLatin1(m_server->url("/x"))});
    QCOMPARE(run.exitCode, 0);
    QStringList urls;
    const QList<QByteArray> lines = readTestFile(cache).split('\n');
    for (const QByteArray &line : lines.mid(1, lines.size() - 2))
        urls.append(QString::fromUtf8(line.split('\t').last()));
    QCOMPARE(urls, (QStringList{"http://127.0.0.2:" + QString::number(m_server->serverPort()) + "/x",
                                "https://a.test/young", "https://z.test/young"}));
}

void TstAcrossRuns::cacheHoldsNoPassword()
{
    // The cache is keyed by the normalised URL, which drops a password.
    const QString cache = m_dir->filePath("links.cache");
    const QString url = QStringLiteral("http://bob:urlPw1@127.0.0.2:%1/private").arg(m_server->serverPort());
    QCOMPARE(runProgram({"--cache", cache, url}).exitCode, 0);
    const QByteArray written = readTestFile(cache);
    QVERIFY2(written.contains("/private\n"), written);
    QVERIFY2(!written.contains("urlPw1"), written);
    QCOMPARE(runProgram({"--cache", cache, url}).exitCode, 0);
    QCOMPARE(m_server->requestCount("/private"), 1);
}

void TstAcrossRuns::acceptedAnswers_data()
{
    QTest::addColumn<QString>("accept"); // empty: the default
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QStringList>("verdicts");

    const QList<int> statuses{200, 204, 299, 301, 403, 404, 410, 500};
    QTest::newRow("default: 2xx") << QString() << statuses
                                  << QStringList{"ok", "ok", "ok", "broken", "broken", "broken", "broken", "broken"};
    QTest::newRow("a range and a code") << QStringLiteral("200..299,403") << statuses
                                        << QStringList{"ok", "ok", "ok", "broken", "ok", "broken", "broken", "broken"};
    QTest::newRow("ranges are inclusive at both ends")
        << QStringLiteral("204..299,403..404") << statuses
        << QStringList{"broken", "ok", "ok", "broken", "ok", "ok", "broken", "broken"};
    QTest::newRow("only what is named: 200 too") << QStringLiteral("410,500") << statuses
                                                 << QStringList{"broken", "broken", "broken", "broken", "broken",
                                                                "broken", "ok", "ok"};
    // A redirect without a Location leads nowhere and keeps its status.
    QTest::newRow("a redirect's own status") << QStringLiteral("301") << statuses
                                             << QStringList{"broken", "broken", "broken", "ok", "broken", "broken",
                                                            "broken", "broken"};
}

void TstAcrossRuns::acceptedAnswers()
{
    QFETCH(QString, accept);
    QFETCH(QList<int>, statuses);
    QFETCH(QStringList, verdicts);

    QStringList arguments{"--format", "jsonl"};
    if (!accept.isEmpty())
        arguments << "--accept" << accept;
    for (const int status : statuses)
        arguments << QString::fromLatin1(m_server->url("/code/" + QByteArray::number(status)));
    const Run run = runProgram(arguments);
    QStringList got(statuses.size());
    for (const QJsonObject &result : jsonLines(run.out))
        got[result.value(u"index").toInt()] = result.value(u"verdict").toString();
    QCOMPARE(got, verdicts);
    QCOMPARE(run.exitCode, verdicts.contains(u"broken") ? 1 : 0);
}

void TstAcrossRuns::shardsShareEveryUrlOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one shard: everything") << 1;
    QTest::newRow("two shards") << 2;
    QTest::newRow("five shards") << 5;
    QTest::newRow("more shards than hosts") << 9;
}

void TstAcrossRuns::shardsShareEveryUrlOnce()
{
    QFETCH(int, count);

    // Six hosts, each with three paths in a URL list and one more linked from
    // a page on the first; a local file and a skipped link belong to a shard
    // too.
    std::vector<std::unique_ptr<LoopbackServer>> hosts;
    QByteArray list;
    QByteArray page;
    for (int i = 2; i <= 7; ++i) {
        auto &server = hosts.emplace_back(std::make_unique<LoopbackServer>());
        QVERIFY(server->start(QHostAddress(QStringLiteral("127.0.0.%1").arg(i))));
        for (const char *path : {"/one", "/two", "/code/404"})
            list += server->url(path) + '\n';
        page += "<a href=\"" + server->url("/linked") + "\">x</a>\n";
    }
    page += "<a href=\"mailto:someone@example.org\">m</a>\n";
    for (const auto &server : hosts)
        server->setHandler([](const Request &request) { return answerByPath(request); });
    hosts[0]->setHandler([&](const Request &request) { return answerByPath(request, page); });
    const QString local = m_dir->filePath("here.txt");
    QVERIFY(writeTestFile(local, "x"));
    list += QUrl::fromLocalFile(local).toEncoded() + '\n';
    const QString urls = m_dir->filePath("urls.txt");
    QVERIFY(writeTestFile(urls, list));
    const QByteArray pageUrl = hosts[0]->url("/page.html");

    // What one run without --shard reports, in input order.
    const Run whole = runProgram({"--format", "jsonl", "-f", urls, "--page", QString::fromLatin1(pageUrl)});
    QCOMPARE(whole.exitCode, 1);
    QMap<int, QString> expected;
    for (const QJsonObject &result : jsonLines(whole.out))
        expected.insert(result.value(u"index").toInt(), result.value(u"url").toString());
    QCOMPARE(expected.size(), 6 * 4 + 1 + 1 + 1); // the hosts' URLs, the file, the page, mailto:
    QCOMPARE(expected.firstKey(), 0);
    QCOMPARE(expected.lastKey(), expected.size() - 1);
    for (const auto &server : hosts) {
        for (const Request &request : server->requests()) {
            if (request.path != "/page.html")
                QCOMPARE(server->requestCount(request.path), 1);
        }
    }
    QCOMPARE(hosts[0]->requestCount("/page.html"), 1);

    QMap<int, QString> merged;
    QMap<QString, int> shardOfHost;
    for (int k = 1; k <= count; ++k) {
        const QString shard = QStringLiteral("%1/%2").arg(k).arg(count);
        const Run part = runProgram({"--shard", shard, "--format", "jsonl", "-f", urls, "--page",
                                     QString::fromLatin1(pageUrl)});
        QVERIFY2(part.exitCode == 0 || part.exitCode == 1, part.err);
        for (const QJsonObject &result : jsonLines(part.out)) {
            const int index = result.value(u"index").toInt();
            QVERIFY2(!merged.contains(index), qPrintable(result.value(u"url").toString()));
            merged.insert(index, result.value(u"url").toString());
            const QString host = QUrl(result.value(u"url").toString()).host();
            QCOMPARE(shardOfHost.value(host, k), k); // a host is never split
            shardOfHost.insert(host, k);
            QCOMPARE(shardOf(host.toUtf8(), count), k);
        }
    }
    QCOMPARE(merged, expected);
    // Every URL was asked once more, by its own shard; the page was read by
    // every run for its links.
    for (const auto &server : hosts) {
        for (const Request &request : server->requests()) {
            if (request.path != "/page.html")
                QCOMPARE(server->requestCount(request.path), 2);
        }
    }
    QCOMPARE(hosts[0]->requestCount("/page.html"), 1 + count);
}

void TstAcrossRuns::jsonLinesInCompletionOrder()
{
    // The slow URL comes first in the input and last in the report; each
    // line says where it belongs, and a URL given twice is one result.
    const QStringList urls{QString::fromLatin1(m_server->url("/slow")), QString::fromLatin1(m_server->url("/a")),
                           QString::fromLatin1(m_server->url("/code/404")), QString::fromLatin1(m_server->url("/a"))};
    const Run run = runProgram(QStringList{"--format", "jsonl"} + urls);
    QCOMPARE(run.exitCode, 1);
    const QList<QJsonObject> results = jsonLines(run.out);
    QCOMPARE(results.size(), 3);
    QCOMPARE(results.last().value(u"index").toInt(), 0);
    QCOMPARE(results.last().value(u"url").toString(), urls[0]);
    QCOMPARE(results.last().value(u"verdict").toString(), QStringLiteral("ok"));
    QSet<int> indexes;
    for (const QJsonObject &result : results) {
        const int index = result.value(u"index").toInt();
        indexes.insert(index);
        QCOMPARE(result.value(u"url").toString(), urls[index]);
        // The fields of the json format, every one of them.
        for (const char *field : {"url", "verdict", "status", "category", "final_url", "time_ms", "detail", "source",
                                  "sources"})
            QVERIFY2(result.contains(QLatin1StringView(field)), field);
    }
    QCOMPARE(indexes, (QSet<int>{0, 1, 2}));
    QVERIFY(run.out.startsWith("{\"index\":"));

    // --broken-only leaves the others out, and nothing else follows.
    const Run broken = runProgram(QStringList{"--format", "jsonl", "--broken-only"} + urls);
    const QList<QJsonObject> only = jsonLines(broken.out);
    QCOMPARE(only.size(), 1);
    QCOMPARE(only[0].value(u"index").toInt(), 2);
}

QTEST_GUILESS_MAIN(TstAcrossRuns)
#include "tst_acrossruns.moc"
