// SiteCrawl in process with a real CheckScheduler, over a small site on a
// loopback address: what it asks for, what it hands on from each page (and in
// which order), and what it says. The whole program's crawls are tst_crawl's.
#include "crawl/crawlurl.h"
#include "crawl/sitecrawl.h"

#include "loopbackserver.h"
#include "results/pageanchors.h"
#include "schedule/checkscheduler.h"

#include <QEventLoop>
#include <QHash>
#include <QMap>
#include <QTest>
#include <QTimer>

#include <memory>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

QByteArray html(const QByteArray &body)
{
    return LoopbackServer::answer(200, "Content-Type: text/html\r\n", body);
}

// A page of `bytes` or so that takes a while to read: many elements, no links.
QByteArray slowToRead(qsizetype bytes)
{
    QByteArray body;
    body.reserve(bytes + 64);
    while (body.size() < bytes)
        body += "<p class=\"x\" title=\"y\">some text &amp; more</p>\n";
    return body;
}

// /docs/ is the scope of a crawl from /docs/index.html; a.html and index.html
// link to each other; deep/ is two levels further down; /outside.html is
// beside the scope and otherHost another site. In /order/, big.html is
// answered first and read last; small.html is answered a little later.
Reply sitePage(const Request &request, const QByteArray &origin, const QByteArray &robots, const QByteArray &otherHost)
{
    const QByteArray &path = request.path;
    if (path == "/robots.txt") {
        if (robots.isEmpty())
            return {LoopbackServer::answer(404)};
        if (robots.startsWith("HTTP/"))
            return {robots};
        return {LoopbackServer::answer(200, "Content-Type: text/plain\r\n", QByteArray(robots).replace("{origin}", origin))};
    }
    if (path == "/docs/index.html")
        return {html("<a href=\"a.html\">a</a>\n"
                     "<a href=\"sub/b.html#sec\">b</a>\n"
                     "<a href=\"/outside.html\">out</a>\n"
                     "<a href=\"private/p.html\">p</a>\n")};
    if (path == "/docs/a.html")
        return {html("<h1 id=\"first\">A</h1>\n"
                     "<a href=\"index.html\">back</a>\n"
                     "<a href=\"a.html\">self</a>\n"
                     "<a href=\"deep/1.html\">down</a>\n"
                     "<a href=\"/outside.html\">out</a>\n"
                     "<a href=\"" + otherHost + "/other\">other host</a>\n")};
    if (path == "/docs/sub/b.html")
        return {html("<h2 id=\"sec\">B</h2>\n<a href=\"../a.html#first\">a</a>\n")};
    if (path == "/docs/deep/1.html")
        return {html("<a href=\"2.html\">further</a>\n")};
    if (path == "/sitemap.xml")
        return {LoopbackServer::answer(200, "Content-Type: application/xml\r\n",
                                       "<?xml version=\"1.0\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                                       "<url><loc>" + origin + "/docs/extra.html</loc></url>\n"
                                       "<url><loc>" + origin + "/docs/a.html</loc></url>\n</urlset>\n")};
    if (path == "/order/index.html")
        return {html("<a href=\"big.html\">big</a>\n<a href=\"small.html\">small</a>\n")};
    if (path == "/order/big.html")
        return {html(slowToRead(8 << 20) + "<a href=\"from-big.html\">x</a>\n")};
    if (path == "/order/small.html")
        return {html("<a href=\"from-small.html\">y</a>\n"), 30};
    if (path.startsWith("/docs/missing"))
        return {LoopbackServer::answer(404)};
    return {html("<p>no links</p>\n")}; // 2.html, p.html, extra.html, from-*.html
}

// A robots.txt answered 503 is not asked again.
HostPolicy noRetries()
{
    HostSettings everyHost;
    everyHost.retries = 0;
    return HostPolicy(std::move(everyHost));
}

// One crawl to its end, and all it said.
struct Crawl
{
    explicit Crawl(SiteCrawl::Settings settings)
        : scheduler(CheckScheduler::Limits{}, noRetries(), UrlCheck::Settings{})
        , resolver(LinkResolver::Settings{})
        , crawl(std::move(settings), scheduler, resolver, anchors)
    {
        // Heard before the crawl hears it: the order the pages came in.
        QObject::connect(&scheduler, &CheckScheduler::checked, &crawl, [this](int job) {
            const CheckOutcome &outcome = scheduler.result(job).outcome;
            if (outcome.contentType.startsWith("text/html"))
                arrived += outcome.finalUrl.toString();
        });
        QObject::connect(&scheduler, &CheckScheduler::checked, &crawl, &SiteCrawl::jobChecked);
        QObject::connect(&crawl, &SiteCrawl::linksFound, &crawl,
                         [this](const QString &where, const QList<SiteCrawl::Found> &links) {
                             pages += where;
                             foundOn.insert(where, links);
                         });
        QObject::connect(&crawl, &SiteCrawl::finished, &crawl, [this] { ++finishedCount; });
    }

    // Crawls from the start pages until finished and every request is done
    // (or 10 s).
    void run(const QStringList &starts)
    {
        QList<LinkTarget> targets;
        for (const QString &start : starts)
            targets += normalisedTarget(targetFromArgument(start));
        QEventLoop loop;
        QTimer limit;
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finishedCount > 0 && scheduler.doneCount() == scheduler.jobCount())
                loop.quit();
        });
        limit.start(10000);
        poll.start(10);
        crawl.start(targets);
        loop.exec();
    }

    CheckScheduler scheduler;
    LinkResolver resolver;
    PageAnchors anchors;
    SiteCrawl crawl;
    QStringList arrived; // the HTML pages' addresses, as their answers came
    QStringList pages;   // linksFound's where, in order
    QHash<QString, QList<SiteCrawl::Found>> foundOn;
    int finishedCount = 0;
};

SiteCrawl::Settings crawlSettings()
{
    SiteCrawl::Settings settings;
    settings.recurse = true;
    return settings;
}

// "METHOD PATH" of every request, sorted.
QStringList requestsOf(const LoopbackServer &server)
{
    QStringList made;
    for (const Request &request : server.requests())
        made += QString::fromLatin1(request.method + ' ' + request.path);
    made.sort();
    return made;
}

// A found link as the tables write it: "LINE:COLUMN URL[#FRAGMENT]", then
// " outside" where the crawl will not read it and " known N" for a number
// the caller gave; "LINE:COLUMN known N" where only the number is left.
QString describe(const SiteCrawl::Found &link)
{
    QString text = QStringLiteral("%1:%2 ").arg(link.line).arg(link.column);
    if (link.target.text.isEmpty())
        return text + QStringLiteral("known %1").arg(link.known);
    text += link.target.text;
    if (!link.target.fragment.isEmpty())
        text += u'#' + link.target.fragment;
    if (link.outsideScope)
        text += QStringLiteral(" outside");
    if (link.known >= 0)
        text += QStringLiteral(" known %1").arg(link.known);
    return text;
}

} // namespace

class TstSiteCrawl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pagesReadOnce_data();
    void pagesReadOnce();
    void linksOfEachPage();
    void linksInThePagesOrder();
    void anchorsKept();

private:
    QString filled(QString text) const;
    QStringList filled(QStringList list) const;

    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<LoopbackServer> m_other;
    QByteArray m_robots; // robots.txt: empty for 404, a whole answer, or the file
};

void TstSiteCrawl::init()
{
    m_robots.clear();
    m_server = std::make_unique<LoopbackServer>();
    m_other = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    QVERIFY(m_other->start(QHostAddress(QStringLiteral("127.0.0.3"))));
    m_server->setHandler([this](const Request &request) {
        return sitePage(request, m_server->url(""), m_robots, m_other->url(""));
    });
}

QString TstSiteCrawl::filled(QString text) const
{
    text.replace(QStringLiteral("{server}"), QString::fromLatin1(m_server->url("")));
    text.replace(QStringLiteral("{other}"), QString::fromLatin1(m_other->url("")));
    return text;
}

QStringList TstSiteCrawl::filled(QStringList list) const
{
    for (QString &text : list)
        text = filled(text);
    return list;
}

void TstSiteCrawl::pagesReadOnce_data()
{
    QTest::addColumn<QByteArray>("robots");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<int>("maxPages");
    QTest::addColumn<bool>("sitemap"); // /sitemap.xml given
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<int>("read"); // pagesRead()
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("skipped"); // "URL: why the crawl left it unasked"

    const QStringList site{"GET /robots.txt", "GET /docs/index.html", "GET /docs/a.html", "GET /docs/sub/b.html",
                           "GET /docs/private/p.html", "GET /docs/deep/1.html", "GET /docs/deep/2.html"};
    QTest::newRow("every page in scope, once") << QByteArray() << -1 << 100 << false << site << 6 << QStringList()
                                               << QStringList();
    QTest::newRow("--max-depth 1: the deeper pages not read")
        << QByteArray() << 1 << 100 << false
        << QStringList{"GET /robots.txt", "GET /docs/index.html", "GET /docs/a.html", "GET /docs/sub/b.html",
                       "GET /docs/private/p.html"}
        << 4 << QStringList{"--max-depth 1: 1 deeper pages in scope were checked, not read"} << QStringList();
    QTest::newRow("--max-pages 3: the rest not read")
        << QByteArray() << -1 << 3 << false
        << QStringList{"GET /robots.txt", "GET /docs/index.html", "GET /docs/a.html", "GET /docs/sub/b.html"}
        << 3 << QStringList{"the crawl stopped at --max-pages 3: 2 more pages in scope were checked, not read"}
        << QStringList();
    QTest::newRow("robots.txt keeps a folder out")
        << QByteArray("User-agent: *\nDisallow: /docs/private/\n") << -1 << 100 << false
        << QStringList{"GET /robots.txt", "GET /docs/index.html", "GET /docs/a.html", "GET /docs/sub/b.html",
                       "GET /docs/deep/1.html", "GET /docs/deep/2.html"}
        << 5 << QStringList() << QStringList{"{server}/docs/private/p.html: disallowed by robots.txt"};
    QTest::newRow("robots.txt unreachable: no page read, the start page left to the caller")
        << LoopbackServer::answer(503) << -1 << 100 << false << QStringList{"GET /robots.txt"} << 0
        << QStringList{"robots.txt unreachable: 503 ({server}/robots.txt): no page of that site was read; "
                       "--ignore-robots reads them"}
        << QStringList{"{server}/docs/index.html: "};
    QTest::newRow("a sitemap named by robots.txt adds start points")
        << QByteArray("Sitemap: {origin}/sitemap.xml\n") << -1 << 100 << false
        << site + QStringList{"GET /sitemap.xml", "GET /docs/extra.html"} << 7 << QStringList() << QStringList();
    QTest::newRow("a sitemap given") << QByteArray() << -1 << 100 << true
                                     << site + QStringList{"GET /sitemap.xml", "GET /docs/extra.html"} << 7
                                     << QStringList() << QStringList();
}

void TstSiteCrawl::pagesReadOnce()
{
    QFETCH(QByteArray, robots);
    QFETCH(int, maxDepth);
    QFETCH(int, maxPages);
    QFETCH(bool, sitemap);
    QFETCH(QStringList, requested);
    QFETCH(int, read);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, skipped);

    m_robots = robots;
    SiteCrawl::Settings settings = crawlSettings();
    settings.limits.maxDepth = maxDepth;
    settings.limits.maxPages = maxPages;
    if (sitemap)
        settings.sitemaps = QStringList{QString::fromLatin1(m_server->url("/sitemap.xml"))};
    Crawl crawl(settings);
    crawl.run({QString::fromLatin1(m_server->url("/docs/index.html"))});
    QCOMPARE(crawl.finishedCount, 1);
    requested.sort();
    QCOMPARE(requestsOf(*m_server), requested);
    QCOMPARE(m_other->requests().size(), 0); // links elsewhere are the caller's to check
    QCOMPARE(crawl.crawl.notes(), filled(notes));
    for (const QString &each : filled(skipped)) {
        const QString url = each.section(QStringLiteral(": "), 0, 0);
        QCOMPARE(crawl.crawl.skipReason(url), each.section(QStringLiteral(": "), 1));
    }
    QCOMPARE(crawl.crawl.pagesRead(), read);
    // Each request is the check of its URL.
    for (const QString &request : requested) {
        const QString url = filled("{server}") + request.section(u' ', 1);
        QVERIFY2(crawl.crawl.jobs().contains(url), qPrintable(url));
    }
}

void TstSiteCrawl::linksOfEachPage()
{
    // The caller knows a.html already by the number 7.
    const QString known = QString::fromLatin1(m_server->url("/docs/a.html"));
    SiteCrawl::Settings settings = crawlSettings();
    settings.knownAs = [known](const QString &key) { return key == known ? 7 : -1; };
    Crawl crawl(settings);
    crawl.run({QString::fromLatin1(m_server->url("/docs/index.html"))});

    QMap<QString, QStringList> found;
    for (auto page = crawl.foundOn.cbegin(); page != crawl.foundOn.cend(); ++page) {
        QStringList links;
        for (const SiteCrawl::Found &link : page.value())
            links += describe(link);
        found.insert(page.key(), links);
    }
    // The start page's links are judged once the scope is whole, by the
    // caller: none is outside yet. Past it, a link to a page known to be
    // read needs only its number.
    const QMap<QString, QStringList> expected{
        {filled("{server}/docs/index.html"),
         filled(QStringList{"1:10 {server}/docs/a.html known 7", "2:10 {server}/docs/sub/b.html#sec", "3:10 {server}/outside.html",
                 "4:10 {server}/docs/private/p.html"})},
        {filled("{server}/docs/a.html"),
         filled(QStringList{"2:10 {server}/docs/index.html", "3:10 known 7", "4:10 {server}/docs/deep/1.html",
                 "5:10 {server}/outside.html outside", "6:10 {other}/other outside"})},
        {filled("{server}/docs/sub/b.html"), filled(QStringList{"2:10 known 7"})},
        {filled("{server}/docs/deep/1.html"), filled(QStringList{"1:10 {server}/docs/deep/2.html"})},
        {filled("{server}/docs/private/p.html"), QStringList()},
        {filled("{server}/docs/deep/2.html"), QStringList()},
    };
    QCOMPARE(found, expected);
    QCOMPARE(crawl.pages.size(), expected.size()); // each page once
}

void TstSiteCrawl::linksInThePagesOrder()
{
    // big.html comes before small.html and takes far longer to read: its
    // links are handed on first all the same.
    Crawl crawl(crawlSettings());
    crawl.run({QString::fromLatin1(m_server->url("/order/index.html"))});
    QCOMPARE(crawl.finishedCount, 1);
    QStringList read;
    for (const QString &page : std::as_const(crawl.arrived)) {
        if (crawl.foundOn.contains(page))
            read += page;
    }
    QCOMPARE(crawl.pages, read);
    QCOMPARE(crawl.pages.size(), 5);
    QCOMPARE(crawl.foundOn.value(filled("{server}/order/big.html")).size(), 1);
}

void TstSiteCrawl::anchorsKept()
{
    SiteCrawl::Settings settings = crawlSettings();
    settings.keepAnchors = true;
    Crawl crawl(settings);
    crawl.run({QString::fromLatin1(m_server->url("/docs/index.html"))});
    const QString a = filled("{server}/docs/a.html");
    const QString b = filled("{server}/docs/sub/b.html");
    QCOMPARE(crawl.anchors.find(a, QStringLiteral("first")), PageAnchors::Match::Found);
    QCOMPARE(crawl.anchors.find(a, QStringLiteral("sec")), PageAnchors::Match::Missing);
    QCOMPARE(crawl.anchors.find(b, QStringLiteral("sec")), PageAnchors::Match::Found);
    QCOMPARE(crawl.anchors.find(filled("{server}/docs/deep/2.html"), QStringLiteral("x")), PageAnchors::Match::Missing);
    // Not read: nothing to judge by.
    QCOMPARE(crawl.anchors.find(filled("{server}/outside.html"), QStringLiteral("x")), PageAnchors::Match::Unknown);
    // A web link with a fragment carries its text with it, for the caller's key.
    bool withFragment = false;
    for (const SiteCrawl::Found &link : crawl.foundOn.value(filled("{server}/docs/index.html"))) {
        if (!link.target.fragment.isEmpty()) {
            QCOMPARE(link.withFragment, b + QStringLiteral("#sec"));
            withFragment = true;
        }
    }
    QVERIFY(withFragment);
}

QTEST_GUILESS_MAIN(TstSiteCrawl)
#include "tst_sitecrawl.moc"
