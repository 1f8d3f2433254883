// korvel-check --recurse and --sitemap run as a process against a small site
// served on a loopback address: which pages are read (GET), which only
// checked (HEAD), which never asked for, and that no URL is requested twice.
// The site has depth, a loop, pages outside the scope, a trap that adds a
// path segment to every link, robots.txt in every state, sitemaps and a
// sitemap index (one of them gzip-compressed), and fragments.
#include "closedport.h"
#include "loopbackserver.h"
#include "programrun.h"
#include "requestlines.h"
#include "scriptedserver.h"
#include "testfiles.h"
#include "testpki.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

QByteArray gzip(const QByteArray &bytes)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray html(const QByteArray &body)
{
    return LoopbackServer::answer(200, "Content-Type: text/html; charset=utf-8\r\n",
                                  "<!doctype html><html><body>\n" + body + "\n</body></html>\n");
}

QByteArray xml(const QByteArray &body)
{
    return LoopbackServer::answer(200, "Content-Type: application/xml\r\n",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
}

// The site. /docs/ is the part the crawl reads by default; a.html and
// index.html link to each other (a loop); deep/ is two levels further down;
// /outside.html and /docsx/ are beside the scope; /trap/ never ends.
Reply sitePage(const Request &request, const QByteArray &origin, const QByteArray &robots)
{
    const QByteArray &path = request.path;
    if (path == "/robots.txt") {
        if (robots.isEmpty())
            return {LoopbackServer::answer(404)};
        if (robots == "no answer")
            return {QByteArray()};
        if (robots.startsWith("HTTP/"))
            return {robots};
        return {LoopbackServer::answer(200, "Content-Type: text/plain\r\n", QByteArray(robots).replace("{origin}", origin))};
    }
    if (path == "/docs/hub.html")
        return {html("<a href=\"away\">away</a> <a href=\"/robots.txt\">the rules</a>")};
    if (path == "/docs/away")
        return {LoopbackServer::answer(302, "Location: /outside.html\r\n")};
    if (path == "/start")
        return {LoopbackServer::answer(301, "Location: /docs/index.html\r\n")};
    if (path == "/docs/index.html")
        return {html("<a href=\"a.html\">a</a> <a href=\"sub/b.html#sec\">b</a>\n"
                     "<a href=\"missing.html\">gone</a> <a href=\"/outside.html\">out</a>\n"
                     "<a href=\"/docsx/page.html\">beside</a> <a href=\"a.html#nope\">no such place</a>\n"
                     "<img src=\"img.png\">")};
    if (path == "/docs/a.html")
        return {html("<h1 id=\"first\">A</h1> <a href=\"index.html\">back</a> <a href=\"./sub/../a.html\">self</a>\n"
                     "<a href=\"deep/1.html\">down</a> <a href=\"/docsx/page.html\">beside, again</a>\n"
                     "<a href=\"sub/b.html#sec:~:text=B\">b's heading, its text</a>")};
    if (path == "/docs/deep/1.html")
        return {html("<a href=\"2.html\">further</a>")};
    if (path == "/docs/sub/b.html")
        return {html("<h2 id=\"sec\">B</h2> <a href=\"c.html\">c</a> <a href=\"../private/p.html\">p</a>")};
    if (path == "/docs/img.png")
        return {LoopbackServer::answer(200, "Content-Type: image/png\r\n", QByteArray(4096, 'x'))};
    if (path.startsWith("/docs/missing") || path.startsWith("/nowhere"))
        return {LoopbackServer::answer(404)};
    if (path == "/outside.html")
        return {html("<a href=\"/nowhere\">never asked</a>")};
    if (path == "/slow")
        return {html("<p>late</p>"), 300};
    if (path.startsWith("/trap/"))
        return {html("<a href=\"x/\">one more</a>")};
    if (path == "/sitemap.xml")
        return {xml("<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                    "<url><loc>" + origin + "/docs/extra.html</loc></url>\n"
                    "<url><loc>" + origin + "/docs/sub/c.html</loc></url>\n</urlset>\n")};
    if (path == "/sitemap2.xml.gz")
        return {LoopbackServer::answer(200, "Content-Type: application/gzip\r\n",
                                       gzip("<?xml version=\"1.0\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                                            "<url><loc>" + origin + "/docs/other.html</loc></url></urlset>\n"))};
    if (path == "/sitemap-index.xml")
        return {xml("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                    "<sitemap><loc>" + origin + "/sitemap.xml</loc></sitemap>\n"
                    "<sitemap><loc>" + origin + "/sitemap2.xml.gz</loc></sitemap>\n</sitemapindex>\n")};
    return {html("<p>a page without links</p>")}; // c.html, 2.html, p.html, extra.html, ...
}

// A robots.txt longer than a crawler reads: the rule past 500 KiB is not seen.
QByteArray hugeRobots()
{
    QByteArray text = "User-agent: *\nDisallow: /docs/sub/\n";
    while (text.size() < 600 * 1024)
        text += "# a comment line that only makes the file longer than a crawler reads\n";
    return text + "Disallow: /docs/a.html\n";
}

// A robots.txt whose 500 KiB end falls inside a rule: read up to there, the
// rule would be "Disallow: /docs/", and keep the whole folder out.
QByteArray robotsCutInARule()
{
    const QByteArray kept = "Disallow: /docs/";
    QByteArray text = "User-agent: *\n";
    while (text.size() < 500 * 1024 - kept.size() - 100)
        text += "# a comment line\n";
    text += QByteArray(500 * 1024 - kept.size() - text.size() - 1, '#') + '\n';
    return text + kept + "sub/c.html\n";
}

// What a program's JSON report says of its URLs: "verdict (detail)" by URL;
// the detail only where the verdict is not ok, and with brokenDetail false
// not for broken ones either (a connection's failure names its port).
QMap<QString, QString> verdictsOf(const QByteArray &report, bool brokenDetail = true)
{
    const QJsonArray list = QJsonDocument::fromJson(report).object().value(u"results").toArray();
    QMap<QString, QString> verdicts;
    for (const QJsonValue &value : list) {
        const QJsonObject result = value.toObject();
        const QString url = result.value(u"url").toString();
        QString verdict = result.value(u"verdict").toString();
        const QString detail = result.value(u"detail").toString();
        if (!detail.isEmpty() && verdict != u"ok" && (brokenDetail || verdict != u"broken"))
            verdict += QStringLiteral(" (") + detail + u')';
        verdicts.insert(url, verdict);
    }
    return verdicts;
}

// What the default crawl from /docs/index.html asks for.
const QStringList DefaultRequests{
    "GET /robots.txt",      "GET /docs/index.html", "GET /docs/a.html",       "GET /docs/sub/b.html",
    "GET /docs/missing.html", "HEAD /outside.html", "HEAD /docsx/page.html", "GET /docs/img.png",
    "GET /docs/deep/1.html", "GET /docs/deep/2.html", "GET /docs/sub/c.html", "GET /docs/private/p.html",
};

QStringList without(QStringList list, const QStringList &gone)
{
    for (const QString &each : gone)
        list.removeAll(each);
    return list;
}

QStringList with(QStringList list, const QStringList &more)
{
    return list + more;
}

} // namespace

class TstCrawl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void crawl_data();
    void crawl();
    void unreachableRobots_data();
    void unreachableRobots();
    void localSitemaps_data();
    void localSitemaps();
    void sitemapsPastTheLimit_data();
    void sitemapsPastTheLimit();
    void textReportAndSummary();
    void usageErrors_data();
    void usageErrors();

private:
    std::unique_ptr<LoopbackServer> m_server;
    QByteArray m_robots; // the robots.txt answer: empty for 404, else its body or a whole answer
};

void TstCrawl::init()
{
    m_robots.clear();
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    m_server->setHandler([this](const Request &request) { return sitePage(request, m_server->url(""), m_robots); });
}

void TstCrawl::crawl_data()
{
    QTest::addColumn<QStringList>("arguments"); // {server} is the site's origin
    QTest::addColumn<QByteArray>("robots");
    QTest::addColumn<QStringList>("requests");  // "METHOD /path", each exactly once
    QTest::addColumn<QStringList>("results");   // "URL verdict (detail)" of some results; {server} as above
    QTest::addColumn<QStringList>("errors");    // lines on standard error

    const QString start = QStringLiteral("{server}/docs/index.html");
    const QString recurse = QStringLiteral("--recurse");

    QTest::newRow("the folder of the start page, a loop and a page linked twice")
        << QStringList{recurse, start} << QByteArray() << DefaultRequests
        << QStringList{"{server}/docs/index.html ok", "{server}/docs/a.html ok", "{server}/docs/missing.html broken",
                       "{server}/outside.html ok", "{server}/docsx/page.html ok", "{server}/docs/deep/2.html ok",
                       "{server}/docs/img.png ok"}
        << QStringList();
    QTest::newRow("a start page that redirects is read where it leads")
        << QStringList{recurse, "{server}/start"} << QByteArray() << with(DefaultRequests, {"GET /start"})
        << QStringList{"{server}/start ok", "{server}/docs/index.html ok", "{server}/docs/sub/c.html ok"}
        << QStringList();
    QTest::newRow("a page that redirects out of the scope is checked, not read; robots.txt asked once")
        << QStringList{recurse, "{server}/docs/hub.html"} << QByteArray()
        << QStringList{"GET /robots.txt", "GET /docs/hub.html", "GET /docs/away", "GET /outside.html"}
        << QStringList{"{server}/docs/away ok", "{server}/robots.txt broken"} << QStringList();
    QTest::newRow("a redirect to an excluded URL is skipped, and the URL never asked for")
        << QStringList{recurse, "--exclude", "outside", "{server}/docs/hub.html"} << QByteArray()
        << QStringList{"GET /robots.txt", "GET /docs/hub.html", "GET /docs/away"}
        << QStringList{"{server}/docs/away skipped (redirects to {server}/outside.html, excluded by --exclude)"}
        << QStringList();
    QTest::newRow("a checked URL's redirect to an excluded URL is skipped too")
        << QStringList{"--exclude", "outside", "{server}/docs/away"} << QByteArray()
        << QStringList{"HEAD /docs/away"}
        << QStringList{"{server}/docs/away skipped (redirects to {server}/outside.html, excluded by --exclude)"}
        << QStringList();
    QTest::newRow("--max-depth 1 checks the deeper pages without reading them")
        << QStringList{recurse, "--max-depth", "1", start} << QByteArray()
        << QStringList{"GET /robots.txt", "GET /docs/index.html", "GET /docs/a.html", "GET /docs/sub/b.html",
                       "GET /docs/missing.html", "HEAD /outside.html", "HEAD /docsx/page.html", "GET /docs/img.png",
                       "HEAD /docs/deep/1.html", "HEAD /docs/sub/c.html", "HEAD /docs/private/p.html"}
        << QStringList{"{server}/docs/deep/1.html ok"}
        << QStringList{"korvel-check: --max-depth 1: 3 deeper pages in scope were checked, not read"};
    QTest::newRow("--scope replaces the folder of the start page")
        << QStringList{recurse, "--scope", "{server}/docs/sub", start} << QByteArray()
        << QStringList{"GET /robots.txt", "GET /docs/index.html", "HEAD /docs/a.html", "GET /docs/sub/b.html",
                       "HEAD /docs/missing.html", "HEAD /outside.html", "HEAD /docsx/page.html", "HEAD /docs/img.png",
                       "GET /docs/sub/c.html", "HEAD /docs/private/p.html"}
        << QStringList{"{server}/docs/a.html ok"} << QStringList();
    QTest::newRow("--exclude skips, --include keeps")
        << QStringList{recurse, "--exclude", "deep|private", "--include", "deep/1\\.html$", start} << QByteArray()
        << without(DefaultRequests, {"GET /docs/deep/2.html", "GET /docs/private/p.html"})
        << QStringList{"{server}/docs/deep/1.html ok", "{server}/docs/deep/2.html skipped (excluded by --exclude)",
                       "{server}/docs/private/p.html skipped (excluded by --exclude)"}
        << QStringList();
    QTest::newRow("an endless trap ends at --max-pages")
        << QStringList{recurse, "--max-pages", "4", "{server}/trap/"} << QByteArray()
        << QStringList{"GET /robots.txt", "GET /trap/", "GET /trap/x/", "GET /trap/x/x/", "GET /trap/x/x/x/",
                       "HEAD /trap/x/x/x/x/"}
        << QStringList{"{server}/trap/x/x/x/x/ ok"}
        << QStringList{"korvel-check: the crawl stopped at --max-pages 4: 1 more pages in scope were checked, not read"};
    QTest::newRow("robots.txt: the group of korvel-check, not *")
        << QStringList{recurse, start}
        << QByteArray("User-agent: *\nDisallow: /\n\nUser-agent: korvel-check\nDisallow: /docs/deep/\nAllow: /docs/deep/2\n")
        << without(DefaultRequests, {"GET /docs/deep/1.html", "GET /docs/deep/2.html"})
        << QStringList{"{server}/docs/deep/1.html skipped (disallowed by robots.txt)"} << QStringList();
    QTest::newRow("robots.txt answered 500 keeps every page out; the start page is checked, not read")
        << QStringList{recurse, start} << LoopbackServer::answer(500)
        << QStringList{"GET /robots.txt", "HEAD /docs/index.html"} << QStringList{"{server}/docs/index.html ok"}
        << QStringList{"korvel-check: robots.txt unreachable: 500 ({server}/robots.txt): no page of that site was "
                       "read; --ignore-robots reads them"};
    QTest::newRow("a site whose robots.txt gets no answer is not read")
        << QStringList{recurse, "--sitemap", "{server}/sitemap.xml", start} << QByteArray("no answer")
        << QStringList{"GET /robots.txt", "HEAD /docs/index.html", "GET /sitemap.xml"}
        << QStringList{"{server}/docs/index.html ok",
                       "{server}/docs/extra.html skipped (robots.txt unreachable: closed without answering)"}
        << QStringList{"korvel-check: robots.txt unreachable: closed without answering ({server}/robots.txt): no page "
                       "of that site was read; --ignore-robots reads them"};
    QTest::newRow("a robots.txt whose redirects end in a loop has no rules")
        << QStringList{recurse, start} << LoopbackServer::answer(301, "Location: /robots.txt\r\n") << DefaultRequests
        << QStringList{"{server}/docs/sub/c.html ok"} << QStringList();
    QTest::newRow("a start page robots.txt disallows is checked, not read")
        << QStringList{recurse, start} << QByteArray("User-agent: *\nDisallow: /docs/index.html\n")
        << QStringList{"GET /robots.txt", "HEAD /docs/index.html"} << QStringList{"{server}/docs/index.html ok"}
        << QStringList();
    QTest::newRow("--ignore-robots asks for no robots.txt")
        << QStringList{recurse, "--ignore-robots", start} << LoopbackServer::answer(500)
        << without(DefaultRequests, {"GET /robots.txt"}) << QStringList{"{server}/docs/sub/c.html ok"}
        << QStringList();
    QTest::newRow("a huge robots.txt is read up to its limit")
        << QStringList{recurse, start} << hugeRobots()
        << without(DefaultRequests, {"GET /docs/sub/b.html", "GET /docs/sub/c.html", "GET /docs/private/p.html"})
        << QStringList{"{server}/docs/sub/b.html skipped (disallowed by robots.txt)", "{server}/docs/a.html ok"}
        << QStringList();
    QTest::newRow("a rule the 500 KiB limit cuts is not read")
        << QStringList{recurse, start} << robotsCutInARule() << DefaultRequests
        << QStringList{"{server}/docs/a.html ok", "{server}/docs/sub/c.html ok"} << QStringList();
    QTest::newRow("a sitemap named by robots.txt adds start points")
        << QStringList{recurse, start} << QByteArray("User-agent: *\nAllow: /\nSitemap: {origin}/sitemap.xml\n")
        << with(DefaultRequests, {"GET /sitemap.xml", "GET /docs/extra.html"})
        << QStringList{"{server}/sitemap.xml ok", "{server}/docs/extra.html ok"} << QStringList();
    QTest::newRow("a sitemap index, one sitemap gzip-compressed, without --recurse")
        << QStringList{"--sitemap", "{server}/sitemap-index.xml"} << QByteArray()
        << QStringList{"GET /sitemap-index.xml", "GET /sitemap.xml", "GET /sitemap2.xml.gz", "HEAD /docs/extra.html",
                       "HEAD /docs/sub/c.html", "HEAD /docs/other.html"}
        << QStringList{"{server}/sitemap-index.xml ok", "{server}/sitemap2.xml.gz ok", "{server}/docs/other.html ok"}
        << QStringList();
    QTest::newRow("a sitemap with --recurse and no start page: its folder is the scope")
        << QStringList{recurse, "--sitemap", "{server}/sitemap.xml"} << QByteArray()
        << QStringList{"GET /sitemap.xml", "GET /robots.txt", "GET /docs/extra.html", "GET /docs/sub/c.html"}
        << QStringList{"{server}/docs/extra.html ok"} << QStringList();
    QTest::newRow("fragments of pages the crawl read: none fetched again")
        << QStringList{recurse, "--check-fragments", start} << QByteArray() << DefaultRequests
        << QStringList{"{server}/docs/sub/b.html#sec ok", "{server}/docs/a.html#nope broken (fragment #nope not found)",
                       "{server}/docs/a.html ok", "{server}/docs/sub/b.html#sec:~:text=B ok"}
        << QStringList();
    QTest::newRow("fragments of a web page, without --recurse: one GET")
        << QStringList{"--check-fragments", "{server}/docs/sub/b.html#sec", "{server}/docs/sub/b.html#nope",
                       "{server}/docs/sub/b.html#top", "{server}/docs/sub/b.html", "{server}/docs/img.png#x",
                       "{server}/docs/sub/b.html#:~:text=B", "{server}/docs/sub/b.html#nope:~:text=B"}
        << QByteArray() << QStringList{"GET /docs/sub/b.html", "GET /docs/img.png"}
        << QStringList{"{server}/docs/sub/b.html#sec ok", "{server}/docs/sub/b.html#nope broken (fragment #nope not found)",
                       "{server}/docs/sub/b.html#top ok", "{server}/docs/sub/b.html ok", "{server}/docs/img.png#x ok",
                       "{server}/docs/sub/b.html#:~:text=B ok",
                       "{server}/docs/sub/b.html#nope:~:text=B broken (fragment #nope not found)"}
        << QStringList();
    QTest::newRow("results that wait behind a slow answer keep their verdicts")
        << QStringList{"--check-fragments", "{server}/slow", "{server}/docs/sub/b.html#nope", "{server}/docs/sub/b.html#sec",
                       "{server}/docs/missing.html", "{server}/docs/img.png#x", "mailto:someone@example.org"}
        << QByteArray() << QStringList{"HEAD /slow", "GET /docs/sub/b.html", "HEAD /docs/missing.html", "GET /docs/img.png"}
        << QStringList{"{server}/slow ok", "{server}/docs/sub/b.html#nope broken (fragment #nope not found)",
                       "{server}/docs/sub/b.html#sec ok", "{server}/docs/missing.html broken", "{server}/docs/img.png#x ok",
                       "mailto:someone@example.org skipped (not a web link: mailto:)"}
        << QStringList();
}

void TstCrawl::crawl()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, robots);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, results);
    QFETCH(QStringList, errors);

    const QString server = QString::fromLatin1(m_server->url(""));
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("{server}"), server);
    m_robots = robots;
    const Run run = runProgram(QStringList{"--format", "json"} + arguments);
    QVERIFY2(run.exitCode == 0 || run.exitCode == 1, run.err.constData());

    QStringList asked;
    for (const Request &request : m_server->requests())
        asked.append(QString::fromLatin1(request.method + ' ' + request.path));
    asked.sort();
    requests.sort();
    QCOMPARE(asked, requests); // each once, and nothing else

    const QJsonArray list = QJsonDocument::fromJson(run.out).object().value(u"results").toArray();
    QSet<QString> reported;
    for (const QJsonValue &value : list) {
        const QString url = value.toObject().value(u"url").toString();
        QVERIFY2(!reported.contains(url), qPrintable(url)); // each URL reported once
        reported.insert(url);
    }
    const QMap<QString, QString> verdicts = verdictsOf(run.out);
    for (QString expected : std::as_const(results)) {
        expected.replace(QStringLiteral("{server}"), server);
        const QString url = expected.section(u' ', 0, 0);
        QCOMPARE(url + u' ' + verdicts.value(url, QStringLiteral("(not reported)")), expected);
    }
    const QStringList errorLines = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
    for (QString &expected : errors)
        expected.replace(QStringLiteral("{server}"), server);
    QCOMPARE(errorLines, errors);
}

void TstCrawl::unreachableRobots_data()
{
    // The site: a start page, and a sitemap (on a server of its own) that
    // lists two more of its pages.
    QTest::addColumn<QString>("site");       // how it answers: "server", "closed port" or "TLS"
    QTest::addColumn<QByteArray>("robots");  // with "server": how its robots.txt answers
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("requests"); // what the site's server was asked, each once
    QTest::addColumn<QStringList>("results");  // "URL verdict (detail)"; {site} is the site's origin
    QTest::addColumn<QString>("reason");       // robots.txt's, in the note on standard error; empty: no note
    QTest::addColumn<int>("exitCode");

    const QStringList keptOut{"{site}/docs/index.html ok", "{site}/docs/a.html skipped (%1)",
                              "{site}/docs/b.html skipped (%1)"};
    const QStringList read{"{site}/docs/index.html ok", "{site}/docs/a.html ok", "{site}/docs/b.html ok"};
    const QStringList readRequests{"GET /docs/index.html", "GET /docs/a.html", "GET /docs/b.html"};
    const QStringList down{"{site}/docs/index.html broken", "{site}/docs/a.html skipped (%1)",
                           "{site}/docs/b.html skipped (%1)"};

    QTest::newRow("503") << "server" << QByteArray("503") << QStringList{"--retries", "0"}
                         << QStringList{"GET /robots.txt", "HEAD /docs/index.html"} << keptOut
                         << "robots.txt unreachable: 503" << 0;
    QTest::newRow("connection reset") << "server" << QByteArray("reset") << QStringList()
                                      << QStringList{"GET /robots.txt", "HEAD /docs/index.html"} << keptOut
                                      << "robots.txt unreachable: connection reset" << 0;
    QTest::newRow("timeout") << "server" << QByteArray("stall") << QStringList{"--timeout", "0.5"}
                             << QStringList{"GET /robots.txt", "HEAD /docs/index.html"} << keptOut
                             << "robots.txt unreachable: timeout" << 0;
    QTest::newRow("connection refused: the site is down, and the start page broken")
        << "closed port" << QByteArray() << QStringList() << QStringList() << down
        << "robots.txt unreachable: connection refused" << 1;
    QTest::newRow("a certificate not trusted")
        << "TLS" << QByteArray() << QStringList() << QStringList() << down
        << "robots.txt unreachable: TLS handshake failed" << 1;
    QTest::newRow("404 allows all") << "server" << QByteArray("404") << QStringList()
                                    << (QStringList{"GET /robots.txt"} + readRequests) << read << QString() << 0;
    QTest::newRow("--ignore-robots reads them")
        << "server" << QByteArray("reset") << QStringList{"--ignore-robots"} << readRequests << read << QString() << 0;
}

void TstCrawl::unreachableRobots()
{
    QFETCH(QString, site);
    QFETCH(QByteArray, robots);
    QFETCH(QStringList, options);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, results);
    QFETCH(QString, reason);
    QFETCH(int, exitCode);

    auto page = [](const QByteArray &body) {
        return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<!doctype html><body>" + body + "</body>";
    };
    ScriptedServer server;
    TestPki pki;
    QByteArray origin;
    if (site == u"server" || site == u"TLS") {
        if (site == u"server") {
            QVERIFY(server.start());
        } else {
            QVERIFY2(pki.isValid(), qPrintable(pki.errorString()));
            const TestPki::Identity identity = pki.issue(QStringLiteral("IP:127.0.0.1"));
            QVERIFY(server.startTls(identity.certificate, identity.key)); // not trusted: no --ca-file
        }
        origin = server.url("");
        server.answer("/docs/index.html", page("<a href=\"a.html\">a</a>"));
        server.answer("/docs/a.html", page("a"));
        server.answer("/docs/b.html", page("b"));
        if (robots == "503")
            server.answer("/robots.txt", "HTTP/1.0 503 Service Unavailable\r\n\r\n");
        else if (robots == "reset")
            server.answerThenReset("/robots.txt", {});
        else if (robots == "stall")
            server.stall("/robots.txt", {});
    } else {
        origin = "http://127.0.0.1:" + QByteArray::number(closedPort());
    }
    ScriptedServer sitemaps;
    QVERIFY(sitemaps.start());
    sitemaps.answer("/sitemap.xml", "HTTP/1.0 200 OK\r\nContent-Type: application/xml\r\n\r\n"
                                    "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                                    "<url><loc>" + origin + "/docs/a.html</loc></url>"
                                    "<url><loc>" + origin + "/docs/b.html</loc></url></urlset>");

    const Run run = runProgram(QStringList{"--format", "json", "--recurse", "--sitemap",
                                           QString::fromLatin1(sitemaps.url("/sitemap.xml"))}
                               + options + QStringList{QString::fromLatin1(origin + "/docs/index.html")});
    server.release();
    QVERIFY2(run.exitCode == exitCode, run.err.constData());

    QStringList asked;
    for (const QByteArray &line : requestLines(server)) {
        if (!line.isEmpty()) // a TLS connection that never got as far as a request
            asked.append(QString::fromLatin1(line).section(u' ', 0, 1));
    }
    asked.sort();
    requests.sort();
    QCOMPARE(asked, requests);

    const QMap<QString, QString> verdicts = verdictsOf(run.out, false);
    for (QString expected : std::as_const(results)) {
        expected.replace(QStringLiteral("{site}"), QString::fromLatin1(origin));
        if (expected.contains(u"%1"))
            expected = expected.arg(reason);
        const QString url = expected.section(u' ', 0, 0);
        QCOMPARE(url + u' ' + verdicts.value(url, QStringLiteral("(not reported)")), expected);
    }
    const QString note = QStringLiteral("korvel-check: %1 (%2/robots.txt): no page of that site was read; "
                                        "--ignore-robots reads them")
                             .arg(reason, QString::fromLatin1(origin));
    QCOMPARE(QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts),
             reason.isEmpty() ? QStringList() : QStringList{note});
}

void TstCrawl::localSitemaps_data()
{
    // In the run's folder: sitemap.xml, sitemap.xml.gz and the folder site/.
    QTest::addColumn<QStringList>("arguments"); // {server} as in crawl(); {dir}: the run's folder
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("results");   // "URL verdict", and where its first source is
    QTest::addColumn<QStringList>("errors");    // lines on standard error
    QTest::addColumn<int>("exitCode");

    const QStringList listed{"{server}/docs/extra.html ok sitemap.xml", "{server}/docs/sub/c.html ok sitemap.xml"};
    QTest::newRow("a sitemap file: its URLs are checked, found in the file")
        << QStringList{"--sitemap", "sitemap.xml"} << QStringList{"HEAD /docs/extra.html", "HEAD /docs/sub/c.html"}
        << listed << QStringList() << 0;
    QTest::newRow("a file: URL is a sitemap file too")
        << QStringList{"--sitemap", "file://{dir}/sitemap.xml"}
        << QStringList{"HEAD /docs/extra.html", "HEAD /docs/sub/c.html"}
        << QStringList{"{server}/docs/extra.html ok {dir}/sitemap.xml"} << QStringList() << 0;
    QTest::newRow("a gzip'd sitemap file with --recurse: the sites it lists are the scope")
        << QStringList{"--recurse", "--sitemap", "sitemap.xml.gz"}
        << QStringList{"GET /robots.txt", "GET /docs/other.html", "GET /outside.html", "GET /nowhere"}
        << QStringList{"{server}/docs/other.html ok sitemap.xml.gz", "{server}/outside.html ok sitemap.xml.gz",
                       "{server}/nowhere broken {server}/outside.html"}
        << QStringList() << 1;
    QTest::newRow("a sitemap file with a start page: its URLs in the start page's folder are read")
        << QStringList{"--recurse", "--sitemap", "sitemap.xml", "{server}/docs/index.html"}
        << with(DefaultRequests, {"GET /docs/extra.html"})
        << QStringList{"{server}/docs/extra.html ok sitemap.xml", "{server}/docs/sub/c.html ok sitemap.xml"}
        << QStringList() << 1;
    QTest::newRow("a folder is no sitemap")
        << QStringList{"--sitemap", "site"} << QStringList() << QStringList()
        << QStringList{"korvel-check: 'site' is a folder, not a sitemap (--sitemap takes a sitemap's URL or file)"} << 2;
    QTest::newRow("a missing file's name is not taken for a host")
        << QStringList{"--sitemap", "site/sitemap.xml"} << QStringList() << QStringList()
        << QStringList{"korvel-check: 'site/sitemap.xml' is no sitemap file or URL (a URL needs its scheme, such as "
                       "https://)"}
        << 2;
}

void TstCrawl::localSitemaps()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, results);
    QFETCH(QStringList, errors);
    QFETCH(int, exitCode);

    const QString server = QString::fromLatin1(m_server->url(""));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray head = "<?xml version=\"1.0\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    QVERIFY(writeTestFile(dir.filePath("sitemap.xml"), head + "<url><loc>" + server.toLatin1() + "/docs/extra.html</loc></url>\n"
                                                       "<url><loc>" + server.toLatin1() + "/docs/sub/c.html</loc></url>\n</urlset>\n"));
    QVERIFY(writeTestFile(dir.filePath("sitemap.xml.gz"),
                          gzip(head + "<url><loc>" + server.toLatin1() + "/docs/other.html</loc></url>\n"
                               "<url><loc>" + server.toLatin1() + "/outside.html</loc></url>\n</urlset>\n")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("site")));
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("{dir}"), dir.path()).replace(QStringLiteral("{server}"), server);
    // A name taken for a host is never looked up for real.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RES_OPTIONS"), QStringLiteral("attempts:0"));
    const Run run = runProgram(QStringList{"--format", "json"} + arguments, {}, dir.path(), environment);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());

    QStringList asked;
    for (const Request &request : m_server->requests())
        asked.append(QString::fromLatin1(request.method + ' ' + request.path));
    asked.sort();
    requests.sort();
    QCOMPARE(asked.join(u", "), requests.join(u", "));

    static const QRegularExpression lineAndColumn(QStringLiteral(":[0-9]+:[0-9]+$"));
    QMap<QString, QString> found;
    const QJsonArray list = QJsonDocument::fromJson(run.out).object().value(u"results").toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject result = value.toObject();
        found.insert(result.value(u"url").toString(), result.value(u"verdict").toString() + u' '
                                                          + result.value(u"source").toString().remove(lineAndColumn));
    }
    for (QString expected : std::as_const(results)) {
        expected.replace(QStringLiteral("{server}"), server).replace(QStringLiteral("{dir}"), dir.path());
        const QString url = expected.section(u' ', 0, 0);
        QCOMPARE(url + u' ' + found.value(url, QStringLiteral("(not reported)")), expected);
    }
    QCOMPARE(QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts), errors);
}

void TstCrawl::sitemapsPastTheLimit_data()
{
    QTest::addColumn<bool>("local");
    QTest::newRow("fetched") << false;
    QTest::newRow("a local file") << true;
}

void TstCrawl::sitemapsPastTheLimit()
{
    // The first URL, then blanks past the 50 MiB a sitemap may have, then a
    // URL that is not read.
    QFETCH(bool, local);
    const QByteArray server = m_server->url("");
    const QByteArray start = "<?xml version=\"1.0\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                             "<url><loc>" + server + "/docs/extra.html</loc></url>\n";
    const QByteArray blanks(64 * 1024, ' ');
    const qint64 blankBytes = 51 * 1024 * 1024;
    const QByteArray end = "<url><loc>" + server + "/docs/sub/c.html</loc></url>\n</urlset>\n";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedServer sitemaps;
    QString where;
    if (local) {
        QByteArray file = start;
        while (file.size() < start.size() + blankBytes)
            file += blanks;
        QVERIFY(writeTestFile(dir.filePath("huge.xml"), file + end));
        where = QStringLiteral("huge.xml");
    } else {
        QVERIFY(sitemaps.start());
        sitemaps.stream("/huge.xml", "HTTP/1.0 200 OK\r\nContent-Type: application/xml\r\n\r\n" + start, blanks, blankBytes,
                        end);
        where = QString::fromLatin1(sitemaps.url("/huge.xml"));
    }
    const Run run = runProgram({"--format", "json", "--sitemap", where}, {}, dir.path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().at(0).path, QByteArray("/docs/extra.html"));
    QCOMPARE(QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts),
             QStringList{"korvel-check: sitemap " + where + ": sitemap is larger than 50 MiB; the rest was not read"});
}

void TstCrawl::textReportAndSummary()
{
    const QString start = QString::fromLatin1(m_server->url("/docs/index.html"));
    const Run run = runProgram({"--recurse", "--check-fragments", start});
    QCOMPARE(run.exitCode, 1);
    // The report is the broken links, under the page that holds them at
    // their line and column; no fine URL and no summary.
    const QString grouped = QStringLiteral("%1\n"
                                           "  3:10 %2 (404 not found)\n"
                                           "  4:48 %3 (fragment #nope not found)\n")
                                .arg(start, QString::fromLatin1(m_server->url("/docs/missing.html")),
                                     QString::fromLatin1(m_server->url("/docs/a.html#nope")));
    QCOMPARE(QString::fromUtf8(run.out), grouped);
    // One summary, on standard error: the broken ones by reason, then the
    // crawl's line for scripts to read.
    static const QRegularExpression summary(QStringLiteral(
        "^error: 2 broken URLs: 404 \u00d71, fragment not found \u00d71\n"
        "Pages read: 7, links checked: 13, broken: 2, skipped: 0, in [0-9]+\\.[0-9]{2} s \\([0-9]+\\.[0-9] requests/s\\)\n$"));
    QVERIFY2(summary.match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());
}

void TstCrawl::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("scope without a host") << QStringList{"--recurse", "--scope", "/docs", "http://127.0.0.2/"}
                                          << "korvel-check: invalid value '/docs' for --scope: an absolute URL with "
                                             "a host, such as https://example.org/docs/";
    QTest::newRow("exclude that is no pattern") << QStringList{"--exclude", "a(b", "http://127.0.0.2/"}
                                                << "korvel-check: invalid value 'a(b' for --exclude: missing closing parenthesis at offset 3";
    QTest::newRow("depth not a number") << QStringList{"--max-depth", "deep", "http://127.0.0.2/"}
                                        << "korvel-check: invalid value 'deep' for --max-depth: a whole number from "
                                           "0 to 1000000";
    QTest::newRow("no pages at all") << QStringList{"--max-pages", "0", "http://127.0.0.2/"}
                                     << "korvel-check: invalid value '0' for --max-pages: a whole number from 1 to "
                                        "100000000";
    QTest::newRow("sitemap of another scheme") << QStringList{"--sitemap", "mailto:a@b.test"}
                                               << "korvel-check: not a usable sitemap address: mailto:a@b.test";
    const QString noStart = QStringLiteral("korvel-check: --recurse has no web URL to start from: it starts from "
                                           "http:// and https:// arguments and --sitemap, not from ");
    QTest::newRow("--recurse with a URL file alone") << QStringList{"--recurse", "-f", "/dev/null"}
                                                     << noStart + "--file '/dev/null'";
    QTest::newRow("--recurse from a file: URL") << QStringList{"-r", "file:///dev/null"}
                                                << noStart + "'file:///dev/null'";
    QTest::newRow("--recurse with a web page's links, and more")
        << QStringList{"-r", "--page", "http://127.0.0.2/", "mailto:a@b.test", "-f", "/dev/null", "file:///x"}
        << noStart + "--page 'http://127.0.0.2/', 'mailto:a@b.test', --file '/dev/null' or 1 more";
}

void TstCrawl::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = runProgram(arguments);
    QCOMPARE(run.exitCode, 2);
    const QString first = QString::fromUtf8(run.err).section(u'\n', 0, 0);
    QVERIFY2(first.startsWith(message), qPrintable(first));
    QVERIFY(m_server->requests().isEmpty());
}

QTEST_GUILESS_MAIN(TstCrawl)
#include "tst_crawl.moc"
