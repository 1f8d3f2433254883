// CheckRun driven in process, as the program drives it, against servers on
// two loopback addresses and local documents in a temporary folder. What the
// program's output cannot show cheaply is asserted here: every field of each
// result, its places, its position in the input, the order of the signals
// (finished once, and last), the counts a progress display reads, and what a
// run stopped early gives out.
#include "run/checkrun.h"

#include "closedport.h"
#include "loopbackserver.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

// One result as the tables write it:
// "INDEX VERDICT STATUS CATEGORY URL[ -> FINAL][ (DETAIL)] @ PLACE, PLACE"
// with "-" for an empty category and "none" for an empty final URL.
QString describe(const CheckResult &result)
{
    QString text = QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(result.index)
                       .arg(verdictName(result.verdict))
                       .arg(result.status)
                       .arg(result.category.isEmpty() ? QStringLiteral("-") : result.category, result.url);
    if (result.finalUrl != result.url)
        text += QStringLiteral(" -> ") + (result.finalUrl.isEmpty() ? QStringLiteral("none") : result.finalUrl);
    if (!result.detail.isEmpty())
        text += QStringLiteral(" (") + result.detail + u')';
    QStringList places;
    for (const LinkSource &source : result.sources)
        places += source.text();
    return text + QStringLiteral(" @ ") + places.join(QStringLiteral(", "));
}

// What one run gave out, in the order it came.
struct Recorded
{
    QList<CheckResult> results;
    QStringList links;       // --dump: "URL PLACE"
    QStringList events;      // "result INDEX", "link", "finished"
    QStringList faults;      // a count, or the first place, wrong when a result came
    int knownCount = -1;     // when finished came
    int reportedCount = -1;
    int brokenCount = -1;
    bool interrupted = false;
    qint64 msAfterInterrupt = -1; // from interrupt() to finished

    QStringList described() const
    {
        QStringList lines;
        for (const CheckResult &result : results)
            lines += describe(result);
        return lines;
    }
};

// runToEnd()'s interruptAt for a run left to its end.
constexpr int NoInterrupt = -2;
// And for one stopped before it starts, as a signal that comes while the
// inputs are read stops it.
constexpr int BeforeStart = -1;

// Runs the options to the end (or 10 s), as the program does: prepare(),
// then start() from the event loop. A little while after finished, anything
// more that comes is recorded too. With interruptAt >= 0 the run is told to
// stop once it has checked that many URLs (checkedCount()).
Recorded runToEnd(const RunOptions &options, int interruptAt = NoInterrupt)
{
    Recorded recorded;
    CheckRun run(options);
    QString error;
    if (!run.prepare(&error)) {
        recorded.events += QStringLiteral("prepare failed: ") + error;
        return recorded;
    }
    QEventLoop loop;
    int broken = 0;
    QObject::connect(&run, &CheckRun::resultReady, &loop, [&](const CheckResult &result) {
        recorded.events += QStringLiteral("result %1").arg(result.index);
        recorded.results += result;
        broken += result.verdict == CheckResult::Verdict::Broken ? 1 : 0;
        if (run.reportedCount() != recorded.results.size() || run.brokenCount() != broken)
            recorded.faults += QStringLiteral("at %1: reported %2, broken %3")
                                        .arg(describe(result))
                                        .arg(run.reportedCount())
                                        .arg(run.brokenCount());
        // The first place is the one the report names alone.
        if (result.sources.isEmpty() || result.source != result.sources.first().text())
            recorded.faults += QStringLiteral("source %1 is not the first place of %2").arg(result.source, describe(result));
    });
    QObject::connect(&run, &CheckRun::linkListed, &loop, [&](const QString &url, const LinkSource &source) {
        recorded.events += QStringLiteral("link");
        recorded.links += url + u' ' + source.text();
    });
    QElapsedTimer sinceInterrupt;
    QObject::connect(&run, &CheckRun::finished, &loop, [&] {
        recorded.events += QStringLiteral("finished");
        recorded.knownCount = run.knownCount();
        recorded.reportedCount = run.reportedCount();
        recorded.brokenCount = run.brokenCount();
        recorded.interrupted = run.wasInterrupted();
        if (sinceInterrupt.isValid())
            recorded.msAfterInterrupt = sinceInterrupt.elapsed();
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
    });
    QTimer poll;
    if (interruptAt == BeforeStart) {
        sinceInterrupt.start();
        run.interrupt();
    } else if (interruptAt >= 0) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (run.checkedCount() < interruptAt)
                return;
            poll.stop();
            sinceInterrupt.start();
            run.interrupt();
        });
        poll.start(5);
    }
    QTimer::singleShot(0, &run, &CheckRun::start);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return recorded;
}

// The options of a row: its inputs ("-f FILE" a URL file, "-p PAGE" a page,
// else a positional argument) and its words: everyPlace, brokenPlaces,
// completionOrder, fragments, offline, dump, recurse, exclude=REGEX, shard=K/N.
RunOptions optionsOf(const QStringList &inputs, const QStringList &words)
{
    RunOptions options;
    options.retries = 0;
    options.timeoutMs = 5000;
    for (const QString &input : inputs) {
        if (input.startsWith(u"-f "))
            options.inputs.append({InputArgument::Kind::UrlFile, input.mid(3)});
        else if (input.startsWith(u"-p "))
            options.inputs.append({InputArgument::Kind::Page, input.mid(3)});
        else
            options.inputs.append({InputArgument::Kind::Url, input});
    }
    for (const QString &word : words) {
        if (word == u"everyPlace")
            options.needs.everyPlace = true;
        else if (word == u"brokenPlaces")
            options.needs.brokenPlaces = true;
        else if (word == u"completionOrder")
            options.needs.completionOrder = true;
        else if (word == u"fragments")
            options.checkFragments = true;
        else if (word == u"offline")
            options.offline = true;
        else if (word == u"dump")
            options.dump = true;
        else if (word == u"recurse")
            options.recurse = true;
        else if (word.startsWith(u"exclude="))
            options.excludes.append(word.mid(8));
        else if (word.startsWith(u"shard="))
            options.shard = parseShard(word.mid(6), nullptr);
        else
            qFatal("no such word in a row: %s", qPrintable(word));
    }
    return options;
}

QByteArray html(const QByteArray &body)
{
    return LoopbackServer::answer(200, "Content-Type: text/html\r\n", body);
}

// Both servers answer alike. /slow/N and /late/N answer after N ms, fine and
// 404; /stall never answers; /hop leads to /excluded/x, which a run told to
// leave it alone never asks for. /crawl/ is a small site whose stall.html
// never answers.
Reply answerOf(const Request &request, const QByteArray &otherServer)
{
    const QByteArray &path = request.path;
    if (path.startsWith("/missing"))
        return {LoopbackServer::answer(404)};
    if (path.startsWith("/slow/"))
        return {LoopbackServer::answer(200), path.mid(6).toInt()};
    if (path.startsWith("/late/"))
        return {LoopbackServer::answer(404), path.mid(6).toInt()};
    if (path == "/stall" || path == "/crawl/stall.html")
        return {QByteArray(), 0, true};
    if (path == "/crawl/index.html")
        return {html("<a href=\"fast.html\">1</a>\n<a href=\"stall.html\">2</a>\n")};
    if (path == "/crawl/fast.html")
        return {html("<a href=\"" + otherServer + "/missing\">1</a>\n<a href=\"deep.html\">2</a>\n")};
    if (path == "/crawl/deep.html")
        return {html("deep\n")};
    if (path == "/hop")
        return {LoopbackServer::answer(302, "Location: /excluded/x\r\n")};
    if (path == "/start")
        return {LoopbackServer::answer(302, "Location: /dir/page.html\r\n")};
    if (path == "/dir/page.html")
        return {html("<a href=\"a.html\">1</a>\n"
                     "<a href=\"../up.html\">2</a>\n"
                     "<a href=\"/start\">3</a>\n"
                     "<a href=\"a.html#x\">4</a>\n"
                     "<a href=\"" + otherServer + "/ok\">5</a>\n")};
    if (path == "/anchors.html")
        return {html("<h1 id=\"one\">One</h1>\n<a name=\"two\">Two</a>\n")};
    if (path == "/plain")
        return {LoopbackServer::answer(200, "Content-Type: text/plain\r\n", "<h1 id=\"x\">not read</h1>")};
    return {LoopbackServer::answer(200)};
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TstCheckRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void places_data();
    void places();
    void fragments_data();
    void fragments();
    void localFiles_data();
    void localFiles();
    void leftAlone_data();
    void leftAlone();
    void webPage_data();
    void webPage();
    void order_data();
    void order();
    void shardKeepsPositions();
    void dumpChecksNothing_data();
    void dumpChecksNothing();
    void writtenLinks();
    void interrupt_data();
    void interrupt();

private:
    // The columns every table of results has, and the run of a row.
    static void addColumns();
    void checkRow();
    QString filled(QString text) const;
    QStringList filled(QStringList list) const;
    // "a METHOD PATH" or "b METHOD PATH" for each request the servers had.
    QStringList requests() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root; // m_dir, canonical
    std::unique_ptr<LoopbackServer> m_a;
    std::unique_ptr<LoopbackServer> m_b;
    quint16 m_closedPort = 0;
};

void TstCheckRun::init()
{
    m_a = std::make_unique<LoopbackServer>();
    m_b = std::make_unique<LoopbackServer>();
    QVERIFY(m_a->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    QVERIFY(m_b->start(QHostAddress(QStringLiteral("127.0.0.3"))));
    m_closedPort = closedPort(QHostAddress(QStringLiteral("127.0.0.3")));
    const QByteArray a = m_a->url("");
    const QByteArray b = m_b->url("");
    m_a->setHandler([b](const Request &request) { return answerOf(request, b); });
    m_b->setHandler([a](const Request &request) { return answerOf(request, a); });

    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QDir(m_dir->path()).canonicalPath();
    // A URL file: the same URL on lines 1, 4 (with a fragment) and 5
    // (without its scheme).
    QVERIFY(writeTestFile(m_root + "/urls.txt",
                          a + "/ok\n" + a + "/missing\n\n" + a + "/ok#frag\n" + a.mid(7) + "/ok\n" + b + "/ok\n"));
    // A local page, a link a line from line 2 on, each at column 10.
    QVERIFY(writeTestFile(m_root + "/site/index.html",
                          "<h1 id=\"top\">site</h1>\n"
                          "<a href=\"there.html\">2</a>\n"
                          "<a href=\"docs/\">3</a>\n"
                          "<a href=\"gone.html\">4</a>\n"
                          "<a href=\"there.html#here\">5</a>\n"
                          "<a href=\"there.html#nowhere\">6</a>\n"
                          "<a href=\"mailto:x@y.test\">7</a>\n"
                          "<a href=\"http://[bad\">8</a>\n"
                          "<a href=\"" + a + "/ok\">9</a>\n"
                          "<a href=\"#top\">10</a>\n"
                          "<a href=\"empty/\">11</a>\n"));
    QVERIFY(writeTestFile(m_root + "/site/there.html", "<p id=\"here\">here</p>\n"));
    QVERIFY(writeTestFile(m_root + "/site/docs/index.html", "docs\n"));
    QVERIFY(QDir(m_root).mkpath(QStringLiteral("site/empty")));
    // A Markdown file, judged as GitHub shows it: a folder is shown as
    // itself, a heading with or without user-content- and in any case, a
    // file of code by its lines.
    QVERIFY(writeTestFile(m_root + "/site/readme.md",
                          "[1](empty/)\n"
                          "[2](b.md#U)\n"
                          "[3](b.md#user-content-u)\n"
                          "[4](b.md#nowhere)\n"
                          "[5](code.py#L3-L5)\n"
                          "[6](code.py#L3-L6)\n"
                          "[7](docs#x)\n"));
    QVERIFY(writeTestFile(m_root + "/site/b.md", "# u\n"));
    QVERIFY(writeTestFile(m_root + "/site/code.py", "1\n2\n3\n4\n5\n"));
}

QString TstCheckRun::filled(QString text) const
{
    text.replace(QStringLiteral("{a}"), QString::fromLatin1(m_a->url("")));
    text.replace(QStringLiteral("{b}"), QString::fromLatin1(m_b->url("")));
    text.replace(QStringLiteral("{closedPort}"), QString::number(m_closedPort));
    text.replace(QStringLiteral("{site}"), QUrl::fromLocalFile(m_root + "/site/").toString());
    text.replace(QStringLiteral("{dir}"), m_root);
    return text;
}

QStringList TstCheckRun::filled(QStringList list) const
{
    for (QString &text : list)
        text = filled(text);
    return list;
}

QStringList TstCheckRun::requests() const
{
    QStringList made;
    for (const auto &[name, server] : {std::pair{"a", m_a.get()}, std::pair{"b", m_b.get()}}) {
        for (const Request &request : server->requests())
            made += QStringLiteral("%1 %2 %3").arg(QLatin1StringView(name), request.method, request.path);
    }
    return sorted(made);
}

void TstCheckRun::addColumns()
{
    QTest::addColumn<QStringList>("inputs"); // see optionsOf()
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("results");  // describe(), in the order given out
    QTest::addColumn<QStringList>("requested"); // requests(), sorted
}

void TstCheckRun::checkRow()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, words);
    QFETCH(QStringList, results);
    QFETCH(QStringList, requested);

    const Recorded run = runToEnd(optionsOf(filled(inputs), words));
    QCOMPARE(run.described(), filled(results));
    QCOMPARE(requests(), sorted(filled(requested)));
    // Each result once and in its turn, then finished once, last.
    QStringList events;
    for (const CheckResult &result : run.results)
        events += QStringLiteral("result %1").arg(result.index);
    events += QStringLiteral("finished");
    QCOMPARE(run.events, events);
    QCOMPARE(run.faults, QStringList());
    int broken = 0;
    for (const CheckResult &result : run.results) {
        broken += result.verdict == CheckResult::Verdict::Broken ? 1 : 0;
        // Only what was asked of a server took time.
        if (!result.url.startsWith(u"http://127."))
            QCOMPARE(result.timeMs, 0);
    }
    QCOMPARE(run.knownCount, run.results.size());
    QCOMPARE(run.reportedCount, run.results.size());
    QCOMPARE(run.brokenCount, broken);
}

void TstCheckRun::places_data()
{
    addColumns();
    const QStringList inputs{"-f {dir}/urls.txt", "{a}/ok", "{b}/ok"};
    QTest::newRow("every place, the first first; asked once")
        << inputs << QStringList{"everyPlace"}
        << QStringList{"0 ok 200 OK {a}/ok @ {dir}/urls.txt:1, {dir}/urls.txt:4, {dir}/urls.txt:5, argument",
                       "1 broken 404 not found {a}/missing @ {dir}/urls.txt:2",
                       "2 ok 200 OK {b}/ok @ {dir}/urls.txt:6, argument"}
        << QStringList{"a HEAD /ok", "a HEAD /missing", "b HEAD /ok"};
    QTest::newRow("the first place alone otherwise")
        << inputs << QStringList()
        << QStringList{"0 ok 200 OK {a}/ok @ {dir}/urls.txt:1", "1 broken 404 not found {a}/missing @ {dir}/urls.txt:2",
                       "2 ok 200 OK {b}/ok @ {dir}/urls.txt:6"}
        << QStringList{"a HEAD /ok", "a HEAD /missing", "b HEAD /ok"};
    // A web page read for its links is known fine before the entries are
    // made: its other places are not kept; a link that may be broken keeps all.
    QTest::newRow("broken places: all but those of a page known fine")
        << QStringList{"-p {a}/start"} << QStringList{"brokenPlaces"}
        << QStringList{"0 ok 200 OK {a}/start -> {a}/dir/page.html @ argument",
                       "1 ok 200 OK {a}/dir/a.html @ {a}/start:1:10, {a}/start:4:10",
                       "2 ok 200 OK {a}/up.html @ {a}/start:2:10", "3 ok 200 OK {b}/ok @ {a}/start:5:10"}
        << QStringList{"a GET /start", "a GET /dir/page.html", "a HEAD /dir/a.html", "a HEAD /up.html", "b HEAD /ok"};
    QTest::newRow("every place of a page known fine too")
        << QStringList{"-p {a}/start"} << QStringList{"everyPlace"}
        << QStringList{"0 ok 200 OK {a}/start -> {a}/dir/page.html @ argument, {a}/start:3:10",
                       "1 ok 200 OK {a}/dir/a.html @ {a}/start:1:10, {a}/start:4:10",
                       "2 ok 200 OK {a}/up.html @ {a}/start:2:10", "3 ok 200 OK {b}/ok @ {a}/start:5:10"}
        << QStringList{"a GET /start", "a GET /dir/page.html", "a HEAD /dir/a.html", "a HEAD /up.html", "b HEAD /ok"};
    QTest::newRow("a URL that cannot be reached, given twice")
        << QStringList{"http://127.0.0.3:{closedPort}/x", "http://127.0.0.3:{closedPort}/x"} << QStringList{"everyPlace"}
        << QStringList{"0 broken 0 other http://127.0.0.3:{closedPort}/x (Failed to connect to 127.0.0.3 port "
                       "{closedPort}: Connection refused) @ argument, argument"}
        << QStringList();
}

void TstCheckRun::places()
{
    checkRow();
}

void TstCheckRun::fragments_data()
{
    addColumns();
    const QStringList inputs{"{a}/anchors.html#one", "{a}/anchors.html#two", "{a}/anchors.html#nope",
                             "{a}/anchors.html", "{a}/plain#x", "{a}/missing#x"};
    // One GET of the page for its names, whatever the fragments; a page that
    // is not HTML has nothing to judge by.
    QTest::newRow("each fragment a result of its own, the page fetched once")
        << inputs << QStringList{"fragments"}
        << QStringList{"0 ok 200 OK {a}/anchors.html#one @ argument", "1 ok 200 OK {a}/anchors.html#two @ argument",
                       "2 broken 200 OK {a}/anchors.html#nope (fragment #nope not found) @ argument",
                       "3 ok 200 OK {a}/anchors.html @ argument", "4 ok 200 OK {a}/plain#x @ argument",
                       "5 broken 404 not found {a}/missing#x @ argument"}
        << QStringList{"a GET /anchors.html", "a GET /plain", "a GET /missing"};
    QTest::newRow("without --check-fragments, one URL and one HEAD")
        << inputs << QStringList{"everyPlace"}
        << QStringList{"0 ok 200 OK {a}/anchors.html @ argument, argument, argument, argument",
                       "1 ok 200 OK {a}/plain @ argument", "2 broken 404 not found {a}/missing @ argument"}
        << QStringList{"a HEAD /anchors.html", "a HEAD /plain", "a HEAD /missing"};
}

void TstCheckRun::fragments()
{
    checkRow();
}

void TstCheckRun::localFiles_data()
{
    addColumns();
    const QString page = QStringLiteral("{dir}/site/index.html");
    QTest::newRow("files, a folder's index, fragments")
        << QStringList{page} << QStringList{"fragments"}
        << QStringList{
               "0 ok 0 OK {site}there.html @ {dir}/site/index.html:2:10",
               "1 ok 0 OK {site}docs/ @ {dir}/site/index.html:3:10",
               "2 broken 0 not found {site}gone.html (no such file) @ {dir}/site/index.html:4:10",
               "3 ok 0 OK {site}there.html#here @ {dir}/site/index.html:5:10",
               "4 broken 0 not found {site}there.html#nowhere (fragment #nowhere not found) @ {dir}/site/index.html:6:10",
               "5 skipped 0 - mailto:x@y.test -> none (not a web link: mailto:) @ {dir}/site/index.html:7:10",
               "6 broken 0 other http://[bad -> none (invalid URL) @ {dir}/site/index.html:8:10",
               "7 ok 200 OK {a}/ok @ {dir}/site/index.html:9:10",
               "8 ok 0 OK {site}index.html#top @ {dir}/site/index.html:10:10",
               "9 broken 0 not found {site}empty/ (no such file) @ {dir}/site/index.html:11:10",
           }
        << QStringList{"a HEAD /ok"};
    QTest::newRow("without fragments a file is one URL")
        << QStringList{page} << QStringList{"everyPlace"}
        << QStringList{
               "0 ok 0 OK {site}there.html @ {dir}/site/index.html:2:10, {dir}/site/index.html:5:10, "
               "{dir}/site/index.html:6:10",
               "1 ok 0 OK {site}docs/ @ {dir}/site/index.html:3:10",
               "2 broken 0 not found {site}gone.html (no such file) @ {dir}/site/index.html:4:10",
               "3 skipped 0 - mailto:x@y.test -> none (not a web link: mailto:) @ {dir}/site/index.html:7:10",
               "4 broken 0 other http://[bad -> none (invalid URL) @ {dir}/site/index.html:8:10",
               "5 ok 200 OK {a}/ok @ {dir}/site/index.html:9:10",
               "6 skipped 0 - #top -> none (fragment only) @ {dir}/site/index.html:10:10",
               "7 broken 0 not found {site}empty/ (no such file) @ {dir}/site/index.html:11:10",
           }
        << QStringList{"a HEAD /ok"};
    const QString markdown = QStringLiteral("{dir}/site/readme.md");
    QTest::newRow("a Markdown file as GitHub shows it")
        << QStringList{markdown} << QStringList{"fragments"}
        << QStringList{
               "0 ok 0 OK {site}empty/ @ {dir}/site/readme.md:1:5",
               "1 ok 0 OK {site}b.md#U @ {dir}/site/readme.md:2:5",
               "2 ok 0 OK {site}b.md#user-content-u @ {dir}/site/readme.md:3:5",
               "3 broken 0 not found {site}b.md#nowhere (fragment #nowhere not found) @ {dir}/site/readme.md:4:5",
               "4 ok 0 OK {site}code.py#L3-L5 @ {dir}/site/readme.md:5:5",
               "5 broken 0 not found {site}code.py#L3-L6 (fragment #L3-L6 not found) @ {dir}/site/readme.md:6:5",
               "6 ok 0 OK {site}docs#x @ {dir}/site/readme.md:7:5",
           }
        << QStringList();
    // One URL, one result: where an HTML page links to the folder too, it
    // keeps its rule.
    QTest::newRow("a folder linked from Markdown and HTML")
        << QStringList{markdown, page} << QStringList{"everyPlace"}
        << QStringList{
               "0 broken 0 not found {site}empty/ (no such file) @ {dir}/site/readme.md:1:5, {dir}/site/index.html:11:10",
               "1 ok 0 OK {site}b.md @ {dir}/site/readme.md:2:5, {dir}/site/readme.md:3:5, {dir}/site/readme.md:4:5",
               "2 ok 0 OK {site}code.py @ {dir}/site/readme.md:5:5, {dir}/site/readme.md:6:5",
               "3 ok 0 OK {site}docs @ {dir}/site/readme.md:7:5",
               "4 ok 0 OK {site}there.html @ {dir}/site/index.html:2:10, {dir}/site/index.html:5:10, "
               "{dir}/site/index.html:6:10",
               "5 ok 0 OK {site}docs/ @ {dir}/site/index.html:3:10",
               "6 broken 0 not found {site}gone.html (no such file) @ {dir}/site/index.html:4:10",
               "7 skipped 0 - mailto:x@y.test -> none (not a web link: mailto:) @ {dir}/site/index.html:7:10",
               "8 broken 0 other http://[bad -> none (invalid URL) @ {dir}/site/index.html:8:10",
               "9 ok 200 OK {a}/ok @ {dir}/site/index.html:9:10",
               "10 skipped 0 - #top -> none (fragment only) @ {dir}/site/index.html:10:10",
           }
        << QStringList{"a HEAD /ok"};
    QTest::newRow("a file given as a file: URL")
        << QStringList{"{site}there.html", "{site}gone.html"} << QStringList()
        << QStringList{"0 ok 0 OK {site}there.html @ argument",
                       "1 broken 0 not found {site}gone.html (no such file) @ argument"}
        << QStringList();
}

void TstCheckRun::localFiles()
{
    checkRow();
}

void TstCheckRun::leftAlone_data()
{
    addColumns();
    QTest::newRow("skipped and invalid arguments")
        << QStringList{"mailto:x@y.test", "javascript:void(0)", "http://[bad", "{a}/ok"} << QStringList()
        << QStringList{"0 skipped 0 - mailto:x@y.test -> none (not a web link: mailto:) @ argument",
                       "1 skipped 0 - javascript:void(0) -> none (not a web link: javascript:) @ argument",
                       "2 broken 0 other http://[bad -> none (invalid URL) @ argument", "3 ok 200 OK {a}/ok @ argument"}
        << QStringList{"a HEAD /ok"};
    QTest::newRow("--offline: web links skipped, local files looked at")
        << QStringList{"{dir}/site/index.html", "{b}/ok"} << QStringList{"offline"}
        << QStringList{
               "0 ok 0 OK {site}there.html @ {dir}/site/index.html:2:10",
               "1 ok 0 OK {site}docs/ @ {dir}/site/index.html:3:10",
               "2 broken 0 not found {site}gone.html (no such file) @ {dir}/site/index.html:4:10",
               "3 skipped 0 - mailto:x@y.test -> none (not a web link: mailto:) @ {dir}/site/index.html:7:10",
               "4 broken 0 other http://[bad -> none (invalid URL) @ {dir}/site/index.html:8:10",
               "5 skipped 0 - {a}/ok -> none (offline: not a local file) @ {dir}/site/index.html:9:10",
               "6 skipped 0 - #top -> none (fragment only) @ {dir}/site/index.html:10:10",
               "7 broken 0 not found {site}empty/ (no such file) @ {dir}/site/index.html:11:10",
               "8 skipped 0 - {b}/ok -> none (offline: not a local file) @ argument",
           }
        << QStringList();
    QTest::newRow("--exclude: a local file and a URL file's line, never looked at")
        << QStringList{"{dir}/site/index.html", "-f {dir}/urls.txt"}
        << QStringList{"exclude=gone|missing|/ok$"}
        << QStringList{
               "0 ok 0 OK {site}there.html @ {dir}/site/index.html:2:10",
               "1 ok 0 OK {site}docs/ @ {dir}/site/index.html:3:10",
               "2 skipped 0 - {site}gone.html (excluded by --exclude) @ {dir}/site/index.html:4:10",
               "3 skipped 0 - mailto:x@y.test -> none (not a web link: mailto:) @ {dir}/site/index.html:7:10",
               "4 broken 0 other http://[bad -> none (invalid URL) @ {dir}/site/index.html:8:10",
               "5 skipped 0 - {a}/ok -> none (excluded by --exclude) @ {dir}/site/index.html:9:10",
               "6 skipped 0 - #top -> none (fragment only) @ {dir}/site/index.html:10:10",
               "7 broken 0 not found {site}empty/ (no such file) @ {dir}/site/index.html:11:10",
               "8 skipped 0 - {a}/missing -> none (excluded by --exclude) @ {dir}/urls.txt:2",
               "9 skipped 0 - {b}/ok -> none (excluded by --exclude) @ {dir}/urls.txt:6",
           }
        << QStringList();
    // An argument is checked whatever --exclude says; where it leads is not.
    QTest::newRow("--exclude on a redirect hop: never asked for")
        << QStringList{"{a}/hop", "{a}/excluded/y"} << QStringList{"exclude=excluded"}
        << QStringList{"0 skipped 302 - {a}/hop (redirects to {a}/excluded/x, excluded by --exclude) @ argument",
                       "1 ok 200 OK {a}/excluded/y @ argument"}
        << QStringList{"a HEAD /hop", "a HEAD /excluded/y"};
}

void TstCheckRun::leftAlone()
{
    checkRow();
}

void TstCheckRun::webPage_data()
{
    addColumns();
    // Its links resolve against where the page is after its redirect, and
    // are found at the address asked for.
    QTest::newRow("a page that redirects")
        << QStringList{"-p {a}/start", "{a}/dir/a.html"} << QStringList{"everyPlace"}
        << QStringList{"0 ok 200 OK {a}/start -> {a}/dir/page.html @ argument, {a}/start:3:10",
                       "1 ok 200 OK {a}/dir/a.html @ {a}/start:1:10, {a}/start:4:10, argument",
                       "2 ok 200 OK {a}/up.html @ {a}/start:2:10", "3 ok 200 OK {b}/ok @ {a}/start:5:10"}
        << QStringList{"a GET /start", "a GET /dir/page.html", "a HEAD /dir/a.html", "a HEAD /up.html", "b HEAD /ok"};
    QTest::newRow("a page that is not found has no links")
        << QStringList{"-p {a}/missing/page.html"} << QStringList{"everyPlace"}
        << QStringList{"0 broken 404 not found {a}/missing/page.html @ argument"}
        << QStringList{"a GET /missing/page.html"};
    QTest::newRow("--offline reads no web page")
        << QStringList{"-p {a}/start"} << QStringList{"offline"}
        << QStringList{"0 skipped 0 - {a}/start -> none (offline: not a local file) @ argument"} << QStringList();
}

void TstCheckRun::webPage()
{
    checkRow();
}

void TstCheckRun::order_data()
{
    QTest::addColumn<bool>("completionOrder");
    QTest::addColumn<QStringList>("results");

    // The first URL answers last, the third in between; the local file and
    // the skipped link need no request.
    const QStringList lines{
        "0 ok 200 OK {a}/slow/500 @ argument",
        "1 ok 200 OK {a}/slow/0 @ argument",
        "2 broken 404 not found {b}/late/250 @ argument",
        "3 ok 0 OK {site}there.html @ argument",
        "4 skipped 0 - mailto:x@y.test -> none (not a web link: mailto:) @ argument",
    };
    QTest::newRow("input order: a slow first URL holds the others back") << false << lines;
    QTest::newRow("completion order: each as it is done, at its position")
        << true << QStringList{lines[3], lines[4], lines[1], lines[2], lines[0]};
}

void TstCheckRun::order()
{
    QFETCH(bool, completionOrder);
    QFETCH(QStringList, results);

    RunOptions options = optionsOf(filled(QStringList{"{a}/slow/500", "{a}/slow/0", "{b}/late/250", "{site}there.html",
                                                      "mailto:x@y.test"}),
                                   {});
    options.needs.completionOrder = completionOrder;
    const Recorded run = runToEnd(options);
    QCOMPARE(run.described(), filled(results));
    QCOMPARE(run.events.size(), results.size() + 1);
    QCOMPARE(run.events.last(), QStringLiteral("finished"));
    QCOMPARE(run.faults, QStringList());
    QCOMPARE(run.reportedCount, 5);
    QCOMPARE(run.brokenCount, 1);
    // The slow check's time is its own, not the time it waited to be given out.
    for (const CheckResult &result : run.results) {
        if (result.index == 0)
            QVERIFY2(result.timeMs >= 400, qPrintable(QString::number(result.timeMs)));
        if (result.index == 1)
            QVERIFY2(result.timeMs < 400, qPrintable(QString::number(result.timeMs)));
    }
}

void TstCheckRun::shardKeepsPositions()
{
    // Two hosts that fall in different shards of two, a local file and a
    // skipped link (which have no host, and fall in one).
    QVERIFY(writeTestFile(m_root + "/shard.txt",
                          filled("{a}/one\n{b}/one\n{a}/two\n{site}there.html\n{b}/missing\nmailto:x@y.test\n{a}/one\n")
                              .toUtf8()));
    const QStringList inputs{"-f " + m_root + "/shard.txt"};
    const Recorded whole = runToEnd(optionsOf(inputs, {"everyPlace"}));
    const QStringList all = whole.described();
    QCOMPARE(all, filled(QStringList{
                      "0 ok 200 OK {a}/one @ {dir}/shard.txt:1, {dir}/shard.txt:7",
                      "1 ok 200 OK {b}/one @ {dir}/shard.txt:2",
                      "2 ok 200 OK {a}/two @ {dir}/shard.txt:3",
                      "3 ok 0 OK {site}there.html @ {dir}/shard.txt:4",
                      "4 broken 404 not found {b}/missing @ {dir}/shard.txt:5",
                      "5 skipped 0 - mailto:x@y.test -> none (not a web link: mailto:) @ {dir}/shard.txt:6",
                  }));

    QSet<QString> merged;
    QSet<QString> hostsSeen;
    for (int k = 1; k <= 2; ++k) {
        const qsizetype aBefore = m_a->requests().size();
        const qsizetype bBefore = m_b->requests().size();
        const Recorded part = runToEnd(optionsOf(inputs, {"everyPlace", QStringLiteral("shard=%1/2").arg(k)}));
        QVERIFY2(!part.results.isEmpty(), "each host falls in a shard of its own");
        QCOMPARE(part.events.last(), QStringLiteral("finished"));
        QCOMPARE(part.knownCount, part.results.size());
        QSet<QString> hosts;
        int lastIndex = -1;
        for (const CheckResult &result : part.results) {
            const QString line = describe(result);
            // The same result at the same position as in the whole run, in order.
            QVERIFY2(all.contains(line), qPrintable(line));
            QVERIFY(result.index > lastIndex);
            lastIndex = result.index;
            QVERIFY2(!merged.contains(line), qPrintable(line));
            merged.insert(line);
            hosts.insert(QUrl(result.url).host());
        }
        QVERIFY(!hostsSeen.intersects(hosts));
        hostsSeen += hosts;
        // Only this shard's hosts were asked, each URL once.
        const bool askedA = m_a->requests().size() > aBefore;
        const bool askedB = m_b->requests().size() > bBefore;
        QCOMPARE(askedA, hosts.contains(QStringLiteral("127.0.0.2")));
        QCOMPARE(askedB, hosts.contains(QStringLiteral("127.0.0.3")));
        QCOMPARE(m_a->requests().size() - aBefore, askedA ? 2 : 0);
        QCOMPARE(m_b->requests().size() - bBefore, askedB ? 2 : 0);
    }
    QCOMPARE(merged, QSet<QString>(all.cbegin(), all.cend()));
}

void TstCheckRun::dumpChecksNothing_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("links");     // "URL PLACE", in order
    QTest::addColumn<QStringList>("requested"); // requests()

    QTest::newRow("every place, fragments as written")
        << QStringList{"-f {dir}/urls.txt", "{dir}/site/index.html", "{a}/ok"}
        << QStringList{
               "{a}/ok {dir}/urls.txt:1", "{a}/missing {dir}/urls.txt:2", "{a}/ok#frag {dir}/urls.txt:4",
               "{a}/ok {dir}/urls.txt:5", "{b}/ok {dir}/urls.txt:6",
               "{site}there.html {dir}/site/index.html:2:10", "{site}docs/ {dir}/site/index.html:3:10",
               "{site}gone.html {dir}/site/index.html:4:10", "{site}there.html#here {dir}/site/index.html:5:10",
               "{site}there.html#nowhere {dir}/site/index.html:6:10", "mailto:x@y.test {dir}/site/index.html:7:10",
               "http://[bad {dir}/site/index.html:8:10", "{a}/ok {dir}/site/index.html:9:10",
               "#top {dir}/site/index.html:10:10", "{site}empty/ {dir}/site/index.html:11:10",
               "{a}/ok argument",
           }
        << QStringList();
    // A web page is fetched for its links; they are listed, not checked.
    QTest::newRow("a web page's links")
        << QStringList{"-p {a}/start"}
        << QStringList{"{a}/start argument", "{a}/dir/a.html {a}/start:1:10", "{a}/up.html {a}/start:2:10",
                       "{a}/start {a}/start:3:10", "{a}/dir/a.html#x {a}/start:4:10", "{b}/ok {a}/start:5:10"}
        << QStringList{"a GET /start", "a GET /dir/page.html"};
}

void TstCheckRun::dumpChecksNothing()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, links);
    QFETCH(QStringList, requested);

    const Recorded run = runToEnd(optionsOf(filled(inputs), {"dump"}));
    QCOMPARE(run.links, filled(links));
    QVERIFY(run.results.isEmpty());
    QStringList events(links.size(), QStringLiteral("link"));
    events += QStringLiteral("finished");
    QCOMPARE(run.events, events);
    QCOMPARE(requests(), sorted(filled(requested)));
}

void TstCheckRun::writtenLinks()
{
    // A broken result's places carry the link as written there (a URL file's
    // line, a document's link), read again for the report; a fine result's
    // do not, and without the need none do.
    for (const bool wanted : {true, false}) {
        RunOptions options = optionsOf({QStringLiteral("-f ") + m_root + "/urls.txt", m_root + "/site/index.html"},
                                       {QStringLiteral("everyPlace")});
        options.needs.writtenLinks = wanted;
        QStringList written;
        for (const CheckResult &result : runToEnd(options).results) {
            for (const LinkSource &place : result.sources) {
                if (!place.written.isEmpty())
                    written += QStringLiteral("%1 %2:%3 %4").arg(result.url).arg(place.line).arg(place.column).arg(place.written);
            }
        }
        const QString a = QString::fromLatin1(m_a->url(""));
        const QStringList expected{
            a + "/missing 2:0 " + a + "/missing",
            QUrl::fromLocalFile(m_root + "/site/gone.html").toString() + " 4:10 gone.html",
            "http://[bad 8:10 http://[bad",
            QUrl::fromLocalFile(m_root + "/site/empty/").toString() + " 11:10 empty/",
        };
        QCOMPARE(written, wanted ? expected : QStringList());
    }
}

void TstCheckRun::interrupt_data()
{
    QTest::addColumn<QStringList>("inputs"); // see optionsOf()
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("interruptAt");     // see runToEnd()
    QTest::addColumn<QStringList>("results"); // describe(), in the order given out
    QTest::addColumn<QStringList>("requested"); // requests(), sorted
    QTest::addColumn<bool>("waitsGrace");     // a request still under way holds the end for CheckRun::GraceMs

    QTest::newRow("results held behind an unfinished check are given out in order, it is left out")
        << QStringList{"{a}/stall", "{a}/ok", "{b}/missing", "{site}there.html", "mailto:x@y.test"} << QStringList()
        << 4
        << QStringList{"1 ok 200 OK {a}/ok @ argument", "2 broken 404 not found {b}/missing @ argument",
                       "3 ok 0 OK {site}there.html @ argument",
                       "4 skipped 0 - mailto:x@y.test -> none (not a web link: mailto:) @ argument"}
        << QStringList{"a HEAD /stall", "a HEAD /ok", "b HEAD /missing"} << true;
    QTest::newRow("a check that ends within the grace is given out, and ends it")
        << QStringList{"{a}/slow/600", "{a}/ok"} << QStringList() << 1
        << QStringList{"0 ok 200 OK {a}/slow/600 @ argument", "1 ok 200 OK {a}/ok @ argument"}
        << QStringList{"a HEAD /slow/600", "a HEAD /ok"} << false;
    QTest::newRow("completion order: each as it was done, the unfinished left out")
        << QStringList{"{a}/stall", "{a}/ok", "{site}there.html"} << QStringList{"completionOrder"} << 2
        << QStringList{"2 ok 0 OK {site}there.html @ argument", "1 ok 200 OK {a}/ok @ argument"}
        << QStringList{"a HEAD /stall", "a HEAD /ok"} << true;
    QTest::newRow("stopped before it started: no request, what needs none is given out")
        << QStringList{"{a}/ok", "{site}there.html", "mailto:x@y.test"} << QStringList() << BeforeStart
        << QStringList{"1 ok 0 OK {site}there.html @ argument",
                       "2 skipped 0 - mailto:x@y.test -> none (not a web link: mailto:) @ argument"}
        << QStringList() << false;
    // robots.txt, three pages and the link off the site end; the stalled
    // page does not, and the crawl reads no more.
    QTest::newRow("a crawl: the pages read and the checks done, not the page under way")
        << QStringList{"{a}/crawl/index.html"} << QStringList{"recurse"} << 5
        << QStringList{"0 ok 200 OK {a}/crawl/index.html @ argument",
                       "1 ok 200 OK {a}/crawl/fast.html @ {a}/crawl/index.html:1:10",
                       "3 broken 404 not found {b}/missing @ {a}/crawl/fast.html:1:10",
                       "4 ok 200 OK {a}/crawl/deep.html @ {a}/crawl/fast.html:2:10"}
        << QStringList{"a GET /robots.txt", "a GET /crawl/index.html", "a GET /crawl/fast.html",
                       "a GET /crawl/stall.html", "a GET /crawl/deep.html", "b HEAD /missing"}
        << true;
}

void TstCheckRun::interrupt()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, words);
    QFETCH(int, interruptAt);
    QFETCH(QStringList, results);
    QFETCH(QStringList, requested);
    QFETCH(bool, waitsGrace);

    const Recorded run = runToEnd(optionsOf(filled(inputs), words), interruptAt);
    QCOMPARE(run.described(), filled(results));
    QCOMPARE(run.events.size(), results.size() + 1);
    QCOMPARE(run.events.last(), QStringLiteral("finished"));
    QCOMPARE(run.faults, QStringList());
    QVERIFY(run.interrupted);
    QCOMPARE(run.reportedCount, results.size());
    // Nothing was asked for after the run was told to stop.
    QCOMPARE(requests(), sorted(filled(requested)));
    if (waitsGrace)
        QVERIFY2(run.msAfterInterrupt >= CheckRun::GraceMs - 100, qPrintable(QString::number(run.msAfterInterrupt)));
    else
        QVERIFY2(run.msAfterInterrupt < CheckRun::GraceMs - 500, qPrintable(QString::number(run.msAfterInterrupt)));
}

QTEST_GUILESS_MAIN(TstCheckRun)
#include "tst_checkrun.moc"
