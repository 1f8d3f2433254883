// The reports people and CI systems read, made by the real program and read
// back by real readers: Markdown by cmark-gfm as GitHub reads it, the HTML
// page by headless Chromium (with scripts on and off), SARIF as JSON and by a
// JSON Schema validator against the SARIF 2.1.0 schema, JUnit by
// QXmlStreamReader, GitHub's workflow commands by their grammar and GitLab's
// Code Quality report by the fields it requires. What the reports for people
// show is taken from the same run's JSON report; the formats for CI systems
// are run in a git repository made for the test.
#include "closedport.h"
#include "loopbackserver.h"
#include "programrun.h"
#include "sarifcheck.h"
#include "testfiles.h"
#include "workflowcommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <memory>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

// A page whose name and links carry Markdown and HTML of their own.
const QString PageName = QStringLiteral("p<b>q|*.html");

// The page the server gives at /page.html: one broken link, on line 2 at
// column 10.
const QByteArray ServedPage = "<p>\n<a href=\"/missing/from-page\">x</a>\n";

QString closedPortUrl()
{
    return QStringLiteral("http://127.0.0.3:%1/").arg(closedPort(QHostAddress(QStringLiteral("127.0.0.3"))));
}

// One place a broken URL was found, as the JSON report gives it.
struct Broken
{
    QString url;
    QString source; // NAME, NAME:LINE or NAME:LINE:COLUMN
    int line = 0;
    int column = 0;
};

// The text of a node and everything inside it.
QString nodeText(cmark_node *node)
{
    QString text;
    cmark_iter *iter = cmark_iter_new(node);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        cmark_node *current = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && (cmark_node_get_type(current) == CMARK_NODE_TEXT
                                           || cmark_node_get_type(current) == CMARK_NODE_CODE))
            text += QString::fromUtf8(cmark_node_get_literal(current));
    }
    cmark_iter_free(iter);
    return text;
}

QString typeOf(cmark_node *node)
{
    return QString::fromLatin1(cmark_node_get_type_string(node));
}

} // namespace

class TstReadableReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void markdownReadByCmark();
    void htmlInBrowser_data();
    void htmlInBrowser();
    void repeatsFolded_data();
    void repeatsFolded();
    void sarifResultsAtTheirLines();
    void sarifMatchesSchema_data();
    void sarifMatchesSchema();
    void schemaCheckFindsFaults_data();
    void schemaCheckFindsFaults();
    void ciFormatsInARepository_data();
    void ciFormatsInARepository();
    void fingerprintsSurviveAnInsertedLine_data();
    void fingerprintsSurviveAnInsertedLine();
    void sarifWithinUploadLimits();
    void githubAnnotationLimit();

private:
    QStringList arguments(const QString &format) const;
    // A git repository in a temporary folder (its own .git folder where git
    // is not installed) with documents in subfolders of "site"; false when
    // it cannot be made.
    bool makeRepository(const QTemporaryDir &dir);
    // The CI formats of a run from the repository's "site": each finding as
    // "PATH:LINE:COLUMN MESSAGE" (PATH from the repository's root, empty
    // where there is none) and the fingerprint of each, or for junit each
    // suite's cases.
    void runCiFormat(const QString &format, const QTemporaryDir &dir, QStringList *places, QStringList *fingerprints);

    std::unique_ptr<LoopbackServer> m_server;
    QTemporaryDir m_site;
    QList<Broken> m_broken;
    int m_total = 0;
    int m_brokenUrls = 0;
    QString m_closed;
};

void TstReadableReports::initTestCase()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    m_server->setHandler([](const Request &request) {
        if (request.path.startsWith("/missing"))
            return Reply{LoopbackServer::answer(404)};
        if (request.path == "/page.html")
            return Reply{LoopbackServer::answer(200, "Content-Type: text/html\r\n", ServedPage)};
        return Reply{LoopbackServer::answer(200)};
    });
    m_closed = closedPortUrl();
    const QByteArray server = m_server->url("");
    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("ok.html")), "<p>fine</p>"));
    QVERIFY(writeTestFile(m_site.filePath(PageName),
                      "<a href=\"ok.html\">a</a> <a href=\"gone.html\">b</a>\n<p><a href=\"gone.html\">again</a> <a href=\"" + server
                          + "/missing/page\">c</a> <a href=\"mailto:x@y.test\">d</a>\n"
                          "<a href=gone.html>third</a> <a href=\"http://[bad|*x*]</td>/\">e</a>"));
    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("urls.txt")), server + "/ok\n" + server + "/missing/listed\n"));

    // The oracle: the JSON report of the same run.
    const Run json = runProgram(arguments(QStringLiteral("json")), {}, m_site.path());
    QCOMPARE(json.exitCode, 1);
    const QJsonObject report = QJsonDocument::fromJson(json.out).object();
    m_total = report.value(u"summary").toObject().value(u"total").toInt();
    for (const QJsonValue &value : report.value(u"results").toArray()) {
        const QJsonObject result = value.toObject();
        if (result.value(u"verdict").toString() != u"broken")
            continue;
        ++m_brokenUrls;
        for (const QJsonValue &place : result.value(u"sources").toArray()) {
            Broken broken{result.value(u"url").toString(), place[u"source"].toString(), place[u"line"].toInt(),
                          place[u"column"].toInt()};
            if (broken.line > 0)
                broken.source += u':' + QString::number(broken.line);
            if (broken.column > 0)
                broken.source += u':' + QString::number(broken.column);
            m_broken.append(broken);
        }
    }
    // gone.html (three times: 3:9 sorts after 3:33 when read as a number),
    // /missing/page, the bad address, /missing/listed, the closed port
    QCOMPARE(m_brokenUrls, 5);
    QCOMPARE(m_broken.size(), 7);
}

QStringList TstReadableReports::arguments(const QString &format) const
{
    return {QStringLiteral("--format"), format, QStringLiteral("--page"), PageName, QStringLiteral("-f"),
            QStringLiteral("urls.txt"), m_closed};
}

void TstReadableReports::markdownReadByCmark()
{
    const Run run = runProgram(arguments(QStringLiteral("markdown")), {}, m_site.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray());

    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension("table"));
    cmark_parser_feed(parser, run.out.constData(), size_t(run.out.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);

    // One table, a row for each broken URL (none of them fold here): its URL,
    // status, detail and the places it is on.
    QString summary;
    QList<QStringList> rows;
    for (cmark_node *block = cmark_node_first_child(document); block; block = cmark_node_next(block)) {
        if (summary.isEmpty() && cmark_node_get_type(block) == CMARK_NODE_PARAGRAPH)
            summary = nodeText(block);
        QCOMPARE(cmark_node_get_type(block) == CMARK_NODE_HEADING, false);
        if (typeOf(block) != u"table")
            continue;
        bool header = true;
        for (cmark_node *row = cmark_node_first_child(block); row; row = cmark_node_next(row)) {
            QStringList cells;
            for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
                cells.append(nodeText(cell));
            QCOMPARE(cells.size(), 4);
            if (header) {
                QCOMPARE(cells, (QStringList{"URL", "Status", "Detail", "Found on"}));
                header = false;
                continue;
            }
            rows.append(cells);
        }
    }
    cmark_node_free(document);

    QVERIFY2(summary.contains(QStringLiteral("%1 URLs").arg(m_total)), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("%1 broken").arg(m_brokenUrls)), qPrintable(summary));
    QCOMPARE(rows.size(), m_brokenUrls);
    // Each cell reads back as the very text of the URL and of each place it
    // is on, the page's name with its <b>, | and * included.
    for (const Broken &broken : std::as_const(m_broken)) {
        const QString source = broken.source == u"argument" ? QStringLiteral("command line") : broken.source;
        const bool found = std::any_of(rows.cbegin(), rows.cend(), [&](const QStringList &row) {
            return row.at(0) == broken.url && row.at(3).contains(source);
        });
        QVERIFY2(found, qPrintable(broken.url + u' ' + source));
    }
}

void TstReadableReports::htmlInBrowser_data()
{
    QTest::addColumn<bool>("scripts");
    QTest::newRow("scripts on") << true;
    QTest::newRow("scripts off") << false;
}

void TstReadableReports::htmlInBrowser()
{
    QFETCH(bool, scripts);
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        QSKIP("chromium is not installed (scripts/install-deps --tests installs it)");

    // --output replaces what was there, and standard output stays empty.
    const QString report = m_site.filePath(QStringLiteral("report.html"));
    QVERIFY(writeTestFile(report, "an older report"));
    const Run run = runProgram(arguments(QStringLiteral("html")) << QStringLiteral("--output") << report, {}, m_site.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY(readTestFile(report).startsWith("<!DOCTYPE html>"));

    // The browser has no network: every host name resolves to nothing.
    QTemporaryDir profile;
    QStringList flags{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                      QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                      QStringLiteral("--disable-sync"), QStringLiteral("--no-first-run"),
                      QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
                      QStringLiteral("--user-data-dir=") + profile.path(), QStringLiteral("--window-size=1000,700")};
    // Headless Chromium dumps no DOM with scripts switched off, so the page
    // without scripts is the report with its script element taken out.
    QString opened = report;
    if (!scripts) {
        QByteArray page = readTestFile(report);
        const qsizetype start = page.indexOf("<script>");
        const qsizetype end = page.indexOf("</script>");
        QVERIFY(start > 0 && end > start);
        page.remove(start, end + 9 - start);
        opened = m_site.filePath(QStringLiteral("noscript.html"));
        QVERIFY(writeTestFile(opened, page));
    }
    const QString screenshot = m_site.filePath(QStringLiteral("report.png"));
    QProcess browser;
    browser.start(chromium, QStringList(flags) << QStringLiteral("--dump-dom")
                                               << QUrl::fromLocalFile(opened).toString());
    QVERIFY(browser.waitForFinished(60000));
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    QVERIFY2(dom.contains(u"</html>"), qPrintable(QString::fromUtf8(browser.readAllStandardError())));

    QVERIFY(dom.contains(QStringLiteral("<title>korvel-check: %1 broken of %2</title>").arg(m_brokenUrls).arg(m_total)));
    // A row for each broken URL, open; the others a click away.
    QCOMPARE(dom.count(u"<tr class=\"broken\">"), m_brokenUrls);
    // Text from outside is text: the page's name is no markup, and its hostile
    // link adds no cell of its own.
    QVERIFY(dom.contains(u"p&lt;b&gt;q|*.html"));
    QVERIFY(!dom.contains(u"<b>q"));
    QVERIFY(dom.contains(u"http://[bad|*x*]&lt;/td&gt;/"));
    for (const Broken &broken : std::as_const(m_broken)) {
        if (broken.url.startsWith(u"http://127"))
            QVERIFY2(dom.contains(QStringLiteral("<a href=\"%1\"").arg(broken.url)), qPrintable(broken.url));
    }
    // The inline script makes the headers sort buttons; without scripts the
    // same rows are there, unsorted.
    QCOMPARE(dom.contains(u"<button type=\"button\">URL</button>"), scripts);

    if (scripts) {
        // A user's clicks, made by a script added to a copy: the broken
        // table's URL header once (ascending), again (descending), then the
        // OK section opened. It writes down the URLs in each order, and which
        // rows are shown before and after the last click.
        QByteArray page = readTestFile(report);
        page.replace("</body>", R"(<script>
function shown() {
  return Array.prototype.filter.call(document.querySelectorAll('tbody tr'), function (row) {
    return row.checkVisibility({contentVisibilityAuto: true});
  }).map(function (row) { return row.className; }).join(' ');
}
function urls() {
  return Array.prototype.map.call(table.tBodies[0].rows, function (row) { return row.cells[0].textContent; }).join(' ');
}
var table = document.querySelector('#broken table');
var url = table.querySelector('th button');
url.click();
document.body.setAttribute('data-up', urls());
url.click();
document.body.setAttribute('data-down', urls());
document.body.setAttribute('data-before', shown());
document.querySelector('#ok summary').click();
document.body.setAttribute('data-after', shown());
</script></body>)");
        const QString clicked = m_site.filePath(QStringLiteral("clicked.html"));
        QVERIFY(writeTestFile(clicked, page));
        QProcess probe;
        probe.start(chromium, QStringList(flags) << QStringLiteral("--dump-dom") << QUrl::fromLocalFile(clicked).toString());
        QVERIFY(probe.waitForFinished(60000));
        const QString probed = QString::fromUtf8(probe.readAllStandardOutput());
        const auto attribute = [&](const QString &name) {
            return probed.section(QStringLiteral("data-%1=\"").arg(name), 1).section(u'"', 0, 0);
        };
        const QStringList up = attribute(QStringLiteral("up")).split(u' ');
        QStringList down = attribute(QStringLiteral("down")).split(u' ');
        QCOMPARE(up.size(), m_brokenUrls);
        QVERIFY2(up != down, qPrintable(up.join(u' ')));
        std::reverse(down.begin(), down.end());
        QCOMPARE(down, up);
        QCOMPARE(attribute(QStringLiteral("before")), QStringList(m_brokenUrls, QStringLiteral("broken")).join(u' '));
        const QStringList after = attribute(QStringLiteral("after")).split(u' ');
        QCOMPARE(after.count(QStringLiteral("broken")), m_brokenUrls);
        QVERIFY2(after.count(QStringLiteral("ok")) > 0, qPrintable(after.join(u' ')));
        QCOMPARE(after.count(QStringLiteral("skipped")), 0);

        QProcess shot;
        shot.start(chromium, QStringList(flags) << QStringLiteral("--screenshot=") + screenshot
                                                << QUrl::fromLocalFile(report).toString());
        QVERIFY(shot.waitForFinished(60000));
        QVERIFY(readTestFile(screenshot).startsWith("\x89PNG\r\n\x1a\n"));
    }
}

// A site that repeats its faults: 30 pages, each with a footer link to a
// missing page and a link to a fragment of another missing page. Markdown
// (read by cmark-gfm) and HTML (drawn by Chromium) show a row for each
// fault, its first three places, and the other 27 a click away in HTML.
void TstReadableReports::repeatsFolded_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("markdown read by cmark-gfm") << QStringLiteral("markdown");
    QTest::newRow("html in Chromium") << QStringLiteral("html");
}

void TstReadableReports::repeatsFolded()
{
    QFETCH(QString, format);
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (format == u"html" && chromium.isEmpty())
        QSKIP("chromium is not installed (scripts/install-deps --tests installs it)");

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("site")));
    for (int i = 0; i < 30; ++i) {
        QVERIFY(writeTestFile(dir.filePath(QStringLiteral("site/p%1.html").arg(i, 2, 10, QLatin1Char('0'))),
                              QStringLiteral("<p><a href=\"missing.html#s%1\">notes</a>\n<footer><a href=\"gone.html\">"
                                             "contact</a></footer>\n")
                                  .arg(i)
                                  .toUtf8()));
    }
    const QString report = dir.filePath(QStringLiteral("report"));
    const Run run = runProgram({QStringLiteral("--check-fragments"), QStringLiteral("--format"), format,
                                QStringLiteral("--output"), report, QStringLiteral("site")},
                               {}, dir.path());
    QCOMPARE(run.exitCode, 1);
    const QByteArray bytes = readTestFile(report);
    const QString site = QString::fromUtf8(QUrl::fromLocalFile(QDir(dir.filePath(QStringLiteral("site"))).canonicalPath()).toEncoded());

    if (format == u"markdown") {
        cmark_gfm_core_extensions_ensure_registered();
        cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension("table"));
        cmark_parser_feed(parser, bytes.constData(), size_t(bytes.size()));
        cmark_node *document = cmark_parser_finish(parser);
        cmark_parser_free(parser);
        QList<QStringList> rows;
        for (cmark_node *block = cmark_node_first_child(document); block; block = cmark_node_next(block)) {
            if (typeOf(block) != u"table")
                continue;
            for (cmark_node *row = cmark_node_next(cmark_node_first_child(block)); row; row = cmark_node_next(row)) {
                QStringList cells;
                for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
                    cells.append(nodeText(cell));
                rows.append(cells);
            }
        }
        cmark_node_free(document);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).at(0), site + QStringLiteral("/missing.html, with 30 links to its fragments"));
        QCOMPARE(rows.at(0).at(3), QStringLiteral("30 pages: site/p00.html:1:13 (missing.html#s0), site/p01.html:1:13 "
                                                  "(missing.html#s1), site/p02.html:1:13 (missing.html#s2) and 27 more"));
        QCOMPARE(rows.at(1).at(0), site + QStringLiteral("/gone.html"));
        QCOMPARE(rows.at(1).at(3), QStringLiteral("30 pages: site/p00.html:2:18 (gone.html), site/p01.html:2:18 "
                                                  "(gone.html), site/p02.html:2:18 (gone.html) and 27 more"));
        return;
    }

    // Which places a reader sees, before and after a click on each "more".
    QByteArray page = bytes;
    page.replace("</body>", R"(<script>
function seen() {
  return Array.prototype.filter.call(document.querySelectorAll('#broken li'), function (li) {
    return li.checkVisibility({contentVisibilityAuto: true});
  }).length;
}
document.body.setAttribute('data-rows', document.querySelectorAll('#broken tbody tr').length);
document.body.setAttribute('data-before', seen());
document.querySelectorAll('#broken td details summary').forEach(function (more) { more.click(); });
document.body.setAttribute('data-after', seen());
document.body.setAttribute('data-mores', Array.prototype.map.call(document.querySelectorAll('#broken td details summary'),
  function (more) { return more.textContent; }).join('|'));
</script></body>)");
    const QString clicked = dir.filePath(QStringLiteral("clicked.html"));
    QVERIFY(writeTestFile(clicked, page));
    QTemporaryDir profile;
    QProcess probe;
    probe.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                           QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                           QStringLiteral("--disable-sync"), QStringLiteral("--no-first-run"),
                           QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
                           QStringLiteral("--user-data-dir=") + profile.path(), QStringLiteral("--dump-dom"),
                           QUrl::fromLocalFile(clicked).toString()});
    QVERIFY(probe.waitForFinished(60000));
    const QString probed = QString::fromUtf8(probe.readAllStandardOutput());
    const auto attribute = [&](const QString &name) {
        return probed.section(QStringLiteral("data-%1=\"").arg(name), 1).section(u'"', 0, 0);
    };
    QCOMPARE(attribute(QStringLiteral("rows")), QStringLiteral("2"));
    QCOMPARE(attribute(QStringLiteral("before")), QStringLiteral("6"));
    QCOMPARE(attribute(QStringLiteral("after")), QStringLiteral("60"));
    QCOMPARE(attribute(QStringLiteral("mores")), QStringLiteral("27 more places|27 more places"));
    QVERIFY(probed.contains(QStringLiteral("with 30 links to its fragments")));
}

void TstReadableReports::sarifResultsAtTheirLines()
{
    const Run version = runProgram({QStringLiteral("--version")});
    const Run run = runProgram(arguments(QStringLiteral("sarif")), {}, m_site.path());
    QCOMPARE(run.exitCode, 1);
    QJsonParseError error;
    const QJsonObject log = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(log.value(u"version").toString(), QStringLiteral("2.1.0"));
    const QJsonArray runs = log.value(u"runs").toArray();
    QCOMPARE(runs.size(), 1);
    const QJsonObject driver = runs.at(0)[u"tool"][u"driver"].toObject();
    QCOMPARE(driver.value(u"name").toString(), QStringLiteral("korvel-check"));
    QCOMPARE(QStringLiteral("korvel-check %1\n").arg(driver.value(u"version").toString()), QString::fromUtf8(version.out));
    QVERIFY(driver.value(u"informationUri").toString().startsWith(u"https://korvel.example/"));
    QCOMPARE(driver[u"rules"][0][u"id"].toString(), QStringLiteral("broken-link"));

    // A result per place a broken URL was found: at its file, line and
    // column, or, given as an argument, with none.
    const QJsonArray results = runs.at(0)[u"results"].toArray();
    QCOMPARE(results.size(), m_broken.size());
    QStringList got;
    QStringList expected;
    for (const QJsonValue &value : results) {
        const QJsonObject result = value.toObject();
        QCOMPARE(result.value(u"ruleId").toString(), QStringLiteral("broken-link"));
        const QString url = result[u"properties"][u"url"].toString();
        QVERIFY(result[u"message"][u"text"].toString().contains(url));
        const QJsonArray locations = result.value(u"locations").toArray();
        QVERIFY(locations.size() <= 1);
        if (locations.isEmpty()) {
            got += url + QStringLiteral(" argument");
            continue;
        }
        const QJsonObject physical = locations.at(0)[u"physicalLocation"].toObject();
        const QString uri = physical[u"artifactLocation"][u"uri"].toString();
        // A relative reference: the file's name percent-encoded.
        QVERIFY(!uri.contains(u'<') && !uri.contains(u'|'));
        QString place = QUrl::fromPercentEncoding(uri.toLatin1()) + u':'
                      + QString::number(physical[u"region"][u"startLine"].toInt());
        if (physical[u"region"].toObject().contains(u"startColumn"))
            place += u':' + QString::number(physical[u"region"][u"startColumn"].toInt());
        got += url + u' ' + place;
    }
    // A local file's URL is its path from the repository's root, here the
    // folder the program ran in.
    const QDir site(QFileInfo(m_site.path()).canonicalFilePath());
    for (const Broken &broken : std::as_const(m_broken)) {
        const QUrl url(broken.url);
        expected += (url.isLocalFile() ? site.relativeFilePath(url.toLocalFile()) : broken.url) + u' ' + broken.source;
    }
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

// Each kind of place a link is found in gives a log the schema accepts, with
// the broken link's result at its file (a relative reference from the folder
// the program runs in, no git repository holding it), line and column; a web
// page's link has no location, its page and line are in the message. @dir is
// the folder the program runs in, @server the server's address.
void TstReadableReports::sarifMatchesSchema_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    QTest::newRow("HTML file by a relative name")
        << QStringLiteral("docs/p<b>q|* \u00e9.html") << QByteArray("<p>\n  <a href=\"gone.html\">x</a>\n")
        << QStringList{QStringLiteral("docs/p<b>q|* \u00e9.html")}
        << QStringLiteral("docs/p%3Cb%3Eq%7C%2A%20%C3%A9.html") << 2 << 12;
    QTest::newRow("Markdown file by its absolute path")
        << QStringLiteral("my notes.md") << QByteArray("# Notes\n\nSee [the plan](plan.md).\n")
        << QStringList{QStringLiteral("@dir/my notes.md")} << QStringLiteral("my%20notes.md") << 3 << 16;
    QTest::newRow("HTML file in a folder")
        << QStringLiteral("site/a b/index.html") << QByteArray("<p>\n<img src=\"x.png\">\n")
        << QStringList{QStringLiteral("site")} << QStringLiteral("site/a%20b/index.html") << 2 << 11;
    QTest::newRow("web page") << QString() << QByteArray()
                              << QStringList{QStringLiteral("--page"), QStringLiteral("@server/page.html")}
                              << QString() << 2 << 10;
}

void TstReadableReports::sarifMatchesSchema()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, arguments);
    QFETCH(QString, uri);
    QFETCH(int, line);
    QFETCH(int, column);

    QTemporaryDir dir;
    const auto expand = [&](QString text) {
        return text.replace(QStringLiteral("@dir"), dir.path())
            .replace(QStringLiteral("@server"), QString::fromLatin1(m_server->url("")));
    };
    if (!file.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(file)).path()));
        QVERIFY(writeTestFile(dir.filePath(file), content));
    }
    for (QString &argument : arguments)
        argument = expand(argument);
    const Run run = runProgram(QStringList{QStringLiteral("--format"), QStringLiteral("sarif")} + arguments, {},
                               dir.path());
    QCOMPARE(run.exitCode, 1);
    const QString report = dir.filePath(QStringLiteral("report.sarif"));
    QVERIFY(writeTestFile(report, run.out));

    QByteArray faults;
    const int valid = validateSarif(report, &faults);
    if (valid == SarifValidatorIncomplete)
        QSKIP(qPrintable(QStringLiteral("%1 (scripts/install-deps --tests installs python3-jsonschema and "
                                        "python3-rfc3987)").arg(QString::fromUtf8(faults.trimmed()))));
    QVERIFY2(valid == 0, faults.constData());

    const QJsonArray results = QJsonDocument::fromJson(run.out)[u"runs"][0][u"results"].toArray();
    QCOMPARE(results.size(), 1);
    if (uri.isEmpty()) {
        QVERIFY(!results.at(0).toObject().contains(u"locations"));
        const QString message = results.at(0)[u"message"][u"text"].toString();
        const QString place = expand(QStringLiteral("@server/page.html:%1:%2: ").arg(line).arg(column));
        QVERIFY2(message.startsWith(place), qPrintable(message));
        return;
    }
    const QJsonObject physical = results.at(0)[u"locations"][0][u"physicalLocation"].toObject();
    QCOMPARE(physical[u"artifactLocation"][u"uri"].toString(), uri);
    QCOMPARE(physical[u"artifactLocation"][u"uriBaseId"].toString(), QStringLiteral("%SRCROOT%"));
    QCOMPARE(physical[u"region"][u"startLine"].toInt(), line);
    QCOMPARE(physical[u"region"][u"startColumn"].toInt(), column);
    QVERIFY(!run.out.contains(dir.path().toUtf8()) && !run.out.contains("file:"));
}

// The check behind sarifMatchesSchema finds what a code-scanning view would
// refuse: each row spoils the program's own log in one place, and the check
// must name that fault.
void TstReadableReports::schemaCheckFindsFaults_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("fault");

    QTest::newRow("line 0") << QByteArray("\"startLine\": 2") << QByteArray("\"startLine\": 0")
                            << QByteArray("region.startLine: 0 is less than the minimum of 1");
    QTest::newRow("file name not percent-encoded")
        << QByteArray("\"uri\": \"p%3Cb%3E.html\"") << QByteArray("\"uri\": \"p<b>.html\"")
        << QByteArray("artifactLocation.uri: 'p<b>.html' is not a 'uri-reference'");
    QTest::newRow("no such level") << QByteArray("\"level\": \"error\",") << QByteArray("\"level\": \"fatal\",")
                                   << QByteArray("results[0].level: 'fatal' is not one of");
    QTest::newRow("result without its message")
        << QByteArray("\"message\": {") << QByteArray("\"note\": {")
        << QByteArray("results[0]: 'message' is a required property");
}

void TstReadableReports::schemaCheckFindsFaults()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, fault);

    QTemporaryDir dir;
    QVERIFY(writeTestFile(dir.filePath(QStringLiteral("p<b>.html")), "<p>\n<a href=\"gone.html\">x</a>\n"));
    const Run run = runProgram({QStringLiteral("--format"), QStringLiteral("sarif"), QStringLiteral("p<b>.html")}, {},
                               dir.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out.count(from), 1);
    const QString report = dir.filePath(QStringLiteral("report.sarif"));
    QVERIFY(writeTestFile(report, QByteArray(run.out).replace(from, to)));

    QByteArray faults;
    const int valid = validateSarif(report, &faults);
    if (valid == SarifValidatorIncomplete)
        QSKIP(faults.trimmed().constData());
    QCOMPARE(valid, 1);
    QVERIFY2(faults.contains(fault), faults.constData());
}

bool TstReadableReports::makeRepository(const QTemporaryDir &dir)
{
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (!git.isEmpty()) {
        QProcess init;
        init.setWorkingDirectory(dir.path());
        init.start(git, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral(".")});
        if (!init.waitForFinished(30000) || init.exitCode() != 0)
            return false;
    } else if (!QDir(dir.path()).mkpath(QStringLiteral(".git"))) {
        return false;
    }
    return writeTestFile(dir.filePath(QStringLiteral("site/docs/a.md")),
                         "# A\n\nSee [gone](gone.md), [again](gone.md) and [the guide](guide/b.html#nope).\n"
                         "[ok](guide/b.html)\n")
        && writeTestFile(dir.filePath(QStringLiteral("site/docs/guide/b.html")),
                         "<p>\n<a href=\"../a.md\">a</a> <a href=\"missing.html\">m</a>\n")
        && writeTestFile(dir.filePath(QStringLiteral("site/docs/c.md")), "[a](a.md)\n")
        && writeTestFile(dir.filePath(QStringLiteral("site/extra.md")), "[up](../top.md)\n");
}

void TstReadableReports::runCiFormat(const QString &format, const QTemporaryDir &dir, QStringList *places,
                                     QStringList *fingerprints)
{
    // Run in "site", a file named by its absolute path, a URL given as an
    // argument.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const Run run = runProgram({QStringLiteral("--format"), format, QStringLiteral("--check-fragments"),
                                QStringLiteral("docs"), root + QStringLiteral("/site/extra.md"), m_closed},
                               {}, dir.filePath(QStringLiteral("site")));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray());
    // No absolute path anywhere: the repository's is nowhere, nor any file:
    // URL.
    QVERIFY2(!run.out.contains(root.toUtf8()) && !run.out.contains(dir.path().toUtf8()), run.out.constData());
    QVERIFY2(!run.out.contains("file:"), run.out.constData());
    const auto place = [](const QString &path, int line, int column, const QString &message) {
        return QStringLiteral("%1:%2:%3 %4").arg(path).arg(line).arg(column).arg(message);
    };
    if (format == u"sarif") {
        const QString report = dir.filePath(QStringLiteral("report.sarif"));
        QVERIFY(writeTestFile(report, run.out));
        QByteArray faults;
        const int valid = validateSarif(report, &faults);
        if (valid != SarifValidatorIncomplete)
            QVERIFY2(valid == 0, faults.constData());
        for (const QJsonValue &value : QJsonDocument::fromJson(run.out)[u"runs"][0][u"results"].toArray()) {
            const QJsonObject physical = value[u"locations"][0][u"physicalLocation"].toObject();
            *places += place(physical[u"artifactLocation"][u"uri"].toString(), physical[u"region"][u"startLine"].toInt(),
                             physical[u"region"][u"startColumn"].toInt(), value[u"message"][u"text"].toString());
            *fingerprints += value[u"partialFingerprints"][u"korvelBrokenLink/v1"].toString();
        }
    } else if (format == u"codeclimate") {
        for (const QJsonValue &value : QJsonDocument::fromJson(run.out).array()) {
            const QJsonObject location = value[u"location"].toObject();
            for (const char *field : {"description", "check_name", "fingerprint", "severity"})
                QVERIFY2(value[QLatin1StringView(field)].isString(), field);
            *places += place(location[u"path"].toString(), location[u"lines"][u"begin"].toInt(), 0,
                             value[u"description"].toString());
            *fingerprints += value[u"fingerprint"].toString();
        }
    } else if (format == u"github") {
        const WorkflowLog log = readWorkflowLog(run.out);
        QVERIFY2(log.error.isEmpty(), qPrintable(log.error));
        for (const WorkflowCommand &command : log.commands) {
            QCOMPARE(command.name, QStringLiteral("error"));
            *places += place(command.properties.value(QStringLiteral("file")),
                             command.properties.value(QStringLiteral("line")).toInt(),
                             command.properties.value(QStringLiteral("col")).toInt(), command.data);
        }
    } else {
        QXmlStreamReader xml(run.out);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == u"testsuite")
                *places += attributes.value(QLatin1StringView("name")).toString() + u':';
            else if (xml.name() == u"testcase")
                places->last() += u' ' + attributes.value(QLatin1StringView("name")).toString();
            else if (xml.name() == u"failure")
                *fingerprints += xml.readElementText(); // the places, one a line
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }
}

// Each format for CI systems, run in a folder of a git repository: a
// finding for each place (the same link twice on one line is two), the
// file relative to the repository's root (junit: to the current folder),
// what failed and why with the link as written; a URL given as an argument
// has no file (sarif and github say where in the message; codeclimate
// leaves it out).
void TstReadableReports::ciFormatsInARepository_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("expected");

    const QString gone = QStringLiteral("link gone.md (site/docs/gone.md): no such file");
    const QString nope = QStringLiteral("link guide/b.html#nope (site/docs/guide/b.html#nope): fragment #nope not found");
    const QString missing = QStringLiteral("link missing.html (site/docs/guide/missing.html): no such file");
    const QString top = QStringLiteral("link ../top.md (top.md): no such file");
    const QStringList files{
        "site/docs/a.md:3:12 " + gone,          "site/docs/a.md:3:30 " + gone, "site/docs/a.md:3:55 " + nope,
        "site/docs/guide/b.html:2:34 " + missing, "site/extra.md:1:6 " + top,
    };
    const QString argument = QStringLiteral(":0:0 argument: link @closed: ");
    QTest::newRow("sarif") << QStringLiteral("sarif") << (QStringList(files) << argument);
    QTest::newRow("github") << QStringLiteral("github") << (QStringList(files) << argument);
    QStringList lines;
    for (const QString &each : files)
        lines += each.section(u':', 0, 1) + QStringLiteral(":0 ") + each.section(u' ', 1);
    QTest::newRow("codeclimate") << QStringLiteral("codeclimate") << lines;
    QTest::newRow("junit") << QStringLiteral("junit")
                           << QStringList{"docs/a.md: gone.md guide/b.html#nope", "docs/c.md: no broken links",
                                          "docs/guide/b.html: missing.html", "extra.md: ../top.md",
                                          "command line: @closed"};
}

void TstReadableReports::ciFormatsInARepository()
{
    QFETCH(QString, format);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(makeRepository(dir));
    QStringList places;
    QStringList more;
    runCiFormat(format, dir, &places, &more);
    if (QTest::currentTestFailed())
        return;
    for (QString &each : expected)
        each.replace(QStringLiteral("@closed"), m_closed);
    // The message of a refused connection is curl's: its start is ours.
    if (expected.last().endsWith(QStringLiteral(": ")) && !places.isEmpty()) {
        QVERIFY2(places.last().startsWith(expected.last()), qPrintable(places.last()));
        places.last() = expected.last();
    }
    QCOMPARE(places, expected);
    if (format == u"junit") {
        // Each failure names its places, relative to the current folder.
        QCOMPARE(more.first(), QStringLiteral("docs/a.md:3:12: link gone.md (docs/gone.md): no such file\n"
                                              "docs/a.md:3:30: link gone.md (docs/gone.md): no such file"));
        QCOMPARE(more.at(3), QStringLiteral("extra.md:1:6: link ../top.md: no such file"));
    } else if (format != u"github") {
        QCOMPARE(QSet<QString>(more.cbegin(), more.cend()).size(), more.size()); // a fingerprint each
    }
}

// A line added above the links moves them, not their fingerprints or their
// test cases' names.
void TstReadableReports::fingerprintsSurviveAnInsertedLine_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("sarif") << QStringLiteral("sarif");
    QTest::newRow("codeclimate") << QStringLiteral("codeclimate");
    QTest::newRow("junit") << QStringLiteral("junit");
}

void TstReadableReports::fingerprintsSurviveAnInsertedLine()
{
    QFETCH(QString, format);

    QTemporaryDir dir;
    QVERIFY(makeRepository(dir));
    QStringList before, beforeFingerprints;
    runCiFormat(format, dir, &before, &beforeFingerprints);
    const QString a = dir.filePath(QStringLiteral("site/docs/a.md"));
    QVERIFY(writeTestFile(a, "A note added above.\n\n" + readTestFile(a)));
    QStringList after, afterFingerprints;
    runCiFormat(format, dir, &after, &afterFingerprints);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(after.size(), before.size());
    if (format == u"junit") {
        QCOMPARE(after, before); // the suites and their cases' names
        QVERIFY2(afterFingerprints.first().startsWith(u"docs/a.md:5:12: "), qPrintable(afterFingerprints.first()));
        return;
    }
    QCOMPARE(afterFingerprints, beforeFingerprints);
    QVERIFY2(before.first().startsWith(u"site/docs/a.md:3:"), qPrintable(before.first()));
    QVERIFY2(after.first().startsWith(u"site/docs/a.md:5:"), qPrintable(after.first()));
}

// More broken places than code scanning takes: 25,000 results, the most
// important first (those in a file; the argument's, with none, is among
// those left out, though it came first), the rest counted in the run's
// properties.
void TstReadableReports::sarifWithinUploadLimits()
{
    QTemporaryDir dir;
    QVERIFY(makeRepository(dir));
    constexpr int Links = 25010;
    constexpr int Distinct = 5002; // each link five times, two of them twice more
    QByteArray page;
    for (int i = 0; i < Links; ++i)
        page += "- [m](missing-" + QByteArray::number(i % Distinct) + ".md)\n";
    QVERIFY(writeTestFile(dir.filePath(QStringLiteral("site/many.md")), page));
    const Run run = runProgram({QStringLiteral("--format"), QStringLiteral("sarif"), m_closed,
                                QStringLiteral("many.md")}, {}, dir.filePath(QStringLiteral("site")));
    QCOMPARE(run.exitCode, 1);
    const QJsonObject sarifRun = QJsonDocument::fromJson(run.out)[u"runs"][0].toObject();
    const QJsonArray results = sarifRun[u"results"].toArray();
    QCOMPARE(results.size(), 25000);
    QSet<QString> fingerprints;
    for (const QJsonValue &result : results) {
        QCOMPARE(result[u"locations"][0][u"physicalLocation"][u"artifactLocation"][u"uri"].toString(),
                 QStringLiteral("site/many.md"));
        fingerprints.insert(result[u"partialFingerprints"][u"korvelBrokenLink/v1"].toString());
    }
    QCOMPARE(fingerprints.size(), 25000);
    QCOMPARE(sarifRun[u"properties"][u"brokenLinkPlaces"].toInt(), Links + 1);
    QCOMPARE(sarifRun[u"properties"][u"resultsLeftOut"].toInt(), Links + 1 - 25000);
    QCOMPARE(sarifRun[u"properties"][u"resultsNotShown"].toInt(), 25000 - 5000);
    QVERIFY(!run.out.contains(m_closed.toUtf8()));
}

// GitHub annotates ten errors of a step: the first ten places are errors,
// the rest plain lines fenced off from commands (a file's name that reads as
// one included), and a notice counts them.
void TstReadableReports::githubAnnotationLimit()
{
    QTemporaryDir dir;
    QVERIFY(makeRepository(dir));
    QByteArray page;
    for (int i = 1; i <= 11; ++i)
        page += "[m](missing-" + QByteArray::number(i) + ".md)\n";
    QVERIFY(writeTestFile(dir.filePath(QStringLiteral("site/many.md")), page));
    QVERIFY(writeTestFile(dir.path() + QStringLiteral("/::error::boom.md"), "[b](gone-1.md)\n[b](gone-2.md)\n[b](gone-3.md)\n"));
    const Run run = runProgram({QStringLiteral("--format"), QStringLiteral("github"), QStringLiteral("many.md"),
                                QStringLiteral("../::error::boom.md")},
                               {}, dir.filePath(QStringLiteral("site")));
    QCOMPARE(run.exitCode, 1);
    const WorkflowLog log = readWorkflowLog(run.out);
    QVERIFY2(log.error.isEmpty(), qPrintable(log.error));
    QCOMPARE(log.commands.size(), 11);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(log.commands.at(i).name, QStringLiteral("error"));
        QCOMPARE(log.commands.at(i).properties.value(QStringLiteral("file")), QStringLiteral("site/many.md"));
        QCOMPARE(log.commands.at(i).properties.value(QStringLiteral("line")), QString::number(i + 1));
    }
    QCOMPARE(log.fenced, (QStringList{"site/many.md:11:5: link missing-11.md (site/missing-11.md): no such file",
                                      "::error::boom.md:1:5: link gone-1.md: no such file",
                                      "::error::boom.md:2:5: link gone-2.md: no such file",
                                      "::error::boom.md:3:5: link gone-3.md: no such file"}));
    QCOMPARE(log.commands.last().name, QStringLiteral("notice"));
    QCOMPARE(log.commands.last().data,
             QStringLiteral("4 more broken links are listed above without an annotation: GitHub shows 10 errors of a step"));
    QCOMPARE(log.plain.size(), 2); // the summary: the broken URLs by reason, and the counts
}

QTEST_GUILESS_MAIN(TstReadableReports)
#include "tst_readablereports.moc"
