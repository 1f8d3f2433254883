// The reports people read, made by the real program over a small site and
// read back by real readers: Markdown by cmark-gfm as GitHub reads it, the
// HTML page by headless Chromium (with scripts on and off), SARIF as JSON and
// by a JSON Schema validator against the SARIF 2.1.0 schema. What each must
// show is taken from the same run's JSON report.
#include "closedport.h"
#include "loopbackserver.h"
#include "programrun.h"
#include "testfiles.h"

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

// Exit status of the schema check when Debian's validator lacks a part.
constexpr int ValidatorIncomplete = 3;

// Validates the JSON document at path against the SARIF 2.1.0 schema with
// Debian's python3-jsonschema (formats included); the faults it names, one a
// line, go to faults.
int validateSarif(const QString &path, QByteArray *faults)
{
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(KORVEL_SCHEMA_CHECK), QStringLiteral(KORVEL_SARIF_SCHEMA), path});
    if (!check.waitForFinished(60000))
        return -1;
    *faults = check.readAllStandardOutput() + check.readAllStandardError();
    return check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1;
}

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
    void sarifResultsAtTheirLines();
    void sarifMatchesSchema_data();
    void sarifMatchesSchema();
    void schemaCheckFindsFaults_data();
    void schemaCheckFindsFaults();

private:
    QStringList arguments(const QString &format) const;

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

    // Headings name the sources; the table under each holds its broken links.
    QString summary;
    QString heading;
    QList<Broken> rows;
    for (cmark_node *block = cmark_node_first_child(document); block; block = cmark_node_next(block)) {
        if (summary.isEmpty() && cmark_node_get_type(block) == CMARK_NODE_PARAGRAPH)
            summary = nodeText(block);
        if (cmark_node_get_type(block) == CMARK_NODE_HEADING)
            heading = nodeText(block);
        if (typeOf(block) != u"table")
            continue;
        bool header = true;
        for (cmark_node *row = cmark_node_first_child(block); row; row = cmark_node_next(row)) {
            QStringList cells;
            for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
                cells.append(nodeText(cell));
            QCOMPARE(cells.size(), 4);
            if (header) {
                QCOMPARE(cells, (QStringList{"Line", "URL", "Status", "Detail"}));
                header = false;
                continue;
            }
            rows.append({cells.at(1), cells.at(0).isEmpty() ? heading : heading + u':' + cells.at(0)});
        }
    }
    cmark_node_free(document);

    QVERIFY2(summary.contains(QStringLiteral("%1 URLs").arg(m_total)), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("%1 broken").arg(m_brokenUrls)), qPrintable(summary));
    // A row for every place a broken URL was found; each cell reads back as
    // the very text of the URL and its source, the page's name with its <b>,
    // | and * included.
    QCOMPARE(rows.size(), m_broken.size());
    for (const Broken &broken : std::as_const(m_broken)) {
        const QString source = broken.source == u"argument" ? QStringLiteral("command line") : broken.source;
        const bool found = std::any_of(rows.cbegin(), rows.cend(), [&](const Broken &row) {
            return row.url == broken.url && row.source == source;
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
    QCOMPARE(dom.count(u"<tr class=\"broken\">"), m_broken.size());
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
        // A user's clicks, made by a script added to a copy: the first
        // table's Line header twice (descending), then "ok" and "skipped"
        // off. It writes down the lines in their new order and which rows
        // are still shown.
        QByteArray page = readTestFile(report);
        page.replace("</body>", R"(<script>
var table = document.querySelector('table');
var line = table.querySelector('th button');
line.click();
line.click();
document.getElementById('show-ok').click();
document.getElementById('show-skipped').click();
var lines = Array.prototype.map.call(table.tBodies[0].rows, function (row) { return row.cells[0].textContent; });
var shown = Array.prototype.filter.call(document.querySelectorAll('tbody tr'), function (row) {
  return getComputedStyle(row).display !== 'none';
}).map(function (row) { return row.className; });
document.body.setAttribute('data-lines', lines.join(' '));
document.body.setAttribute('data-shown', shown.join(' '));
</script></body>)");
        const QString clicked = m_site.filePath(QStringLiteral("clicked.html"));
        QVERIFY(writeTestFile(clicked, page));
        QProcess probe;
        probe.start(chromium, QStringList(flags) << QStringLiteral("--dump-dom") << QUrl::fromLocalFile(clicked).toString());
        QVERIFY(probe.waitForFinished(60000));
        const QString probed = QString::fromUtf8(probe.readAllStandardOutput());
        const QString lines = probed.section(QStringLiteral("data-lines=\""), 1).section(u'"', 0, 0);
        const QString shown = probed.section(QStringLiteral("data-shown=\""), 1).section(u'"', 0, 0);
        const QStringList places = lines.split(u' ');
        QVERIFY2(places.size() >= 4, qPrintable(lines));
        for (qsizetype i = 1; i < places.size(); ++i) {
            const auto at = [](const QString &place) {
                return std::pair(place.section(u':', 0, 0).toInt(), place.section(u':', 1, 1).toInt());
            };
            QVERIFY2(at(places.at(i - 1)) > at(places.at(i)), qPrintable(lines));
        }
        QCOMPARE(shown.split(u' '), QStringList(m_broken.size(), QStringLiteral("broken")));

        QProcess shot;
        shot.start(chromium, QStringList(flags) << QStringLiteral("--screenshot=") + screenshot
                                                << QUrl::fromLocalFile(report).toString());
        QVERIFY(shot.waitForFinished(60000));
        QVERIFY(readTestFile(screenshot).startsWith("\x89PNG\r\n\x1a\n"));
    }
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

    // A result per broken URL, a location per place it was found.
    const QJsonArray results = runs.at(0)[u"results"].toArray();
    QCOMPARE(results.size(), m_brokenUrls);
    qsizetype place = 0;
    for (const QJsonValue &value : results) {
        const QJsonObject result = value.toObject();
        QCOMPARE(result.value(u"ruleId").toString(), QStringLiteral("broken-link"));
        QVERIFY(result[u"message"][u"text"].toString().contains(m_broken.at(place).url));
        if (m_broken.at(place).source == u"argument") {
            QVERIFY(!result.contains(u"locations"));
            ++place;
            continue;
        }
        for (const QJsonValue &location : result.value(u"locations").toArray()) {
            QVERIFY(place < m_broken.size());
            const Broken &broken = m_broken.at(place++);
            const QJsonObject physical = location[u"physicalLocation"].toObject();
            const QString uri = physical[u"artifactLocation"][u"uri"].toString();
            // A relative reference: the file's name percent-encoded.
            QCOMPARE(QUrl::fromPercentEncoding(uri.toLatin1()), broken.source.section(u':', 0, 0));
            QVERIFY(!uri.contains(u'<') && !uri.contains(u'|'));
            QCOMPARE(physical[u"region"][u"startLine"].toInt(), broken.line);
            QCOMPARE(physical[u"region"][u"startColumn"].toInt(), broken.column);
        }
    }
    QCOMPARE(place, m_broken.size());
}

// Each kind of place a link is found in gives a log the schema accepts, with
// the broken link's result at its file (a relative reference, a file: URL or
// the page's address), line and column. @dir is the folder the program runs
// in, @dirurl its file: URL, @server the server's address.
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
        << QStringList{QStringLiteral("@dir/my notes.md")} << QStringLiteral("@dirurl/my%20notes.md") << 3 << 16;
    QTest::newRow("HTML file in a folder")
        << QStringLiteral("site/a b/index.html") << QByteArray("<p>\n<img src=\"x.png\">\n")
        << QStringList{QStringLiteral("site")} << QStringLiteral("site/a%20b/index.html") << 2 << 11;
    QTest::newRow("web page") << QString() << QByteArray()
                              << QStringList{QStringLiteral("--page"), QStringLiteral("@server/page.html")}
                              << QStringLiteral("@server/page.html") << 2 << 10;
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
        return text.replace(QStringLiteral("@dirurl"), QString::fromUtf8(QUrl::fromLocalFile(dir.path()).toEncoded()))
            .replace(QStringLiteral("@dir"), dir.path())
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
    if (valid == ValidatorIncomplete)
        QSKIP(qPrintable(QStringLiteral("%1 (scripts/install-deps --tests installs python3-jsonschema and "
                                        "python3-rfc3987)").arg(QString::fromUtf8(faults.trimmed()))));
    QVERIFY2(valid == 0, faults.constData());

    const QJsonArray results = QJsonDocument::fromJson(run.out)[u"runs"][0][u"results"].toArray();
    QCOMPARE(results.size(), 1);
    const QJsonObject physical = results.at(0)[u"locations"][0][u"physicalLocation"].toObject();
    QCOMPARE(physical[u"artifactLocation"][u"uri"].toString(), expand(uri));
    QCOMPARE(physical[u"region"][u"startLine"].toInt(), line);
    QCOMPARE(physical[u"region"][u"startColumn"].toInt(), column);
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
    if (valid == ValidatorIncomplete)
        QSKIP(faults.trimmed().constData());
    QCOMPARE(valid, 1);
    QVERIFY2(faults.contains(fault), faults.constData());
}

QTEST_GUILESS_MAIN(TstReadableReports)
#include "tst_readablereports.moc"
