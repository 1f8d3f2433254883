// The real korvel-check run as a process against servers on loopback
// addresses: exit codes and messages, every report format read back by a real
// parser, duplicates, pages and their relative links, standard input, the
// User-Agent line and the order of the report.
#include "closedport.h"
#include "loopbackserver.h"
#include "programrun.h"
#include "testfiles.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

// RFC 4180 records: fields split at commas, quoted fields may hold commas,
// doubled quotes and line breaks; records end with CR LF.
QList<QStringList> readCsv(const QByteArray &bytes)
{
    QList<QStringList> records;
    QStringList record;
    QByteArray field;
    bool quoted = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record += QString::fromUtf8(field);
            field.clear();
        } else if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
            record += QString::fromUtf8(field);
            field.clear();
            records += record;
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

// The fields every format carries, in the order of --help.
struct Row
{
    QString url;
    QString verdict;
    QString status;
    QString category;
    QString finalUrl;
    QString detail;
    QString source;
    friend bool operator==(const Row &, const Row &) = default;
};

QList<Row> rowsOfJson(const QByteArray &bytes, QJsonObject *summary)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    *summary = document.object().value(u"summary").toObject();
    QList<Row> rows;
    for (const QJsonValue &value : document.object().value(u"results").toArray()) {
        const QJsonObject o = value.toObject();
        rows += Row{o.value(u"url").toString(),      o.value(u"verdict").toString(),
                    QString::number(o.value(u"status").toInt()), o.value(u"category").toString(),
                    o.value(u"final_url").toString(), o.value(u"detail").toString(),
                    o.value(u"source").toString()};
    }
    return rows;
}

QList<Row> rowsOfCsv(const QByteArray &bytes, QStringList *header)
{
    QList<QStringList> records = readCsv(bytes);
    if (records.isEmpty())
        return {};
    *header = records.takeFirst();
    QList<Row> rows;
    for (const QStringList &r : records) {
        if (r.size() != 9)
            return {};
        rows += Row{r[0], r[1], r[2], r[3], r[4], r[6], r[7]};
    }
    return rows;
}

// JUnit carries url, source and the verdict (failure / skipped / neither);
// the status and category stand in the failure's message.
QList<Row> rowsOfJunit(const QByteArray &bytes, QXmlStreamAttributes *suite)
{
    QList<Row> rows;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"testsuite") {
            *suite = xml.attributes();
        } else if (xml.name() == u"testcase") {
            rows += Row{xml.attributes().value(QLatin1StringView("name")).toString(), QStringLiteral("ok"), {}, {}, {}, {},
                        xml.attributes().value(QLatin1StringView("classname")).toString()};
        } else if (xml.name() == u"failure") {
            rows.last().verdict = QStringLiteral("broken");
            rows.last().detail = xml.attributes().value(QLatin1StringView("message")).toString();
        } else if (xml.name() == u"skipped") {
            rows.last().verdict = QStringLiteral("skipped");
            rows.last().detail = xml.attributes().value(QLatin1StringView("message")).toString();
        }
    }
    if (xml.hasError())
        return {};
    return rows;
}

// Standard error without the run's summary, which closes it: its
// messages. The summary's lines are textSummary()'s.
QByteArray messagesOf(const QByteArray &err)
{
    static const QRegularExpression summaryLine(QStringLiteral(
        "^(error: [0-9,]+ broken URLs?: .*|[0-9,]+ URLs? in [0-9]+\\.[0-9]{2} s: [0-9,]+ ok, [0-9,]+ broken, [0-9,]+ "
        "skipped|Pages read: .*)$"));
    QByteArray messages;
    for (const QByteArray &line : err.split('\n')) {
        if (!line.isEmpty() && !summaryLine.match(QString::fromUtf8(line)).hasMatch())
            messages += line + '\n';
    }
    return messages;
}

// What the test server answers: 200 but for the paths below.
Reply siteAnswer(const Request &request)
{
    if (request.path.startsWith("/missing"))
        return Reply{LoopbackServer::answer(404)};
    if (request.path == "/moved")
        return Reply{LoopbackServer::answer(301, "Location: /ok\r\n")};
    if (request.path == "/slow")
        return Reply{LoopbackServer::answer(200), 300};
    // Walls against robots, and what is no wall.
    if (request.path == "/wall999")
        return Reply{LoopbackServer::answer(999)};
    if (request.path == "/challenge")
        return Reply{LoopbackServer::answer(403, "CF-Mitigated: challenge\r\n")};
    if (request.path == "/forbidden")
        return Reply{LoopbackServer::answer(403)};
    if (request.path == "/limited")
        return Reply{LoopbackServer::answer(429)};
    // Redirects of every kind.
    if (request.path == "/moved308")
        return Reply{LoopbackServer::answer(308, "Location: /ok\r\n")};
    if (request.path == "/found")
        return Reply{LoopbackServer::answer(302, "Location: /ok\r\n")};
    if (request.path == "/temporary")
        return Reply{LoopbackServer::answer(307, "Location: /ok\r\n")};
    if (request.path == "/moved-then-found")
        return Reply{LoopbackServer::answer(301, "Location: /found\r\n")};
    if (request.path == "/moved-away")
        return Reply{LoopbackServer::answer(301, "Location: /missing\r\n")};
    if (request.path == "/loop-a")
        return Reply{LoopbackServer::answer(301, "Location: /loop-b\r\n")};
    if (request.path == "/loop-b")
        return Reply{LoopbackServer::answer(308, "Location: /loop-a\r\n")};
    return Reply{LoopbackServer::answer(200)};
}

QByteArray closedPortUrl()
{
    return "http://127.0.0.3:" + QByteArray::number(closedPort(QHostAddress(QStringLiteral("127.0.0.3")))) + '/';
}

} // namespace

class TstKorvelCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exitCodes_data();
    void exitCodes();
    void formats_data();
    void formats();
    void duplicatesCheckedOnce();
    void webPageLinksResolved();
    void localPageLinks();
    void standardInputAndUrlFile();
    void standardInputBounds_data();
    void standardInputBounds();
    void userAgent_data();
    void userAgent();
    void reportKeepsInputOrder();
    void helpDocumentsFields();
    void passwordsNeverShown_data();
    void passwordsNeverShown();
    void passwordsOfEveryInput_data();
    void passwordsOfEveryInput();
    void cookieJarReadAndWritten();
    void netrcLogins();
    void inputKinds_data();
    void inputKinds();
    void inputErrors_data();
    void inputErrors();
    void localSite_data();
    void localSite();
    void everyPlaceFound();
    void unreadableDocuments_data();
    void unreadableDocuments();
    void dumpChecksNothing_data();
    void dumpChecksNothing();
    void textReport_data();
    void textReport();
    void colour_data();
    void colour();
    void summaryWords_data();
    void summaryWords();
    void botWalls_data();
    void botWalls();
    void blockedInEveryFormat_data();
    void blockedInEveryFormat();
    void redirectPolicy_data();
    void redirectPolicy();

private:
    std::unique_ptr<LoopbackServer> m_server;
};

void TstKorvelCheck::init()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    m_server->setHandler(siteAnswer);
}

void TstKorvelCheck::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // the first line on standard error, if any

    // {server} stands for the test server's address, {closed} for one where
    // nothing listens: both exist only once the test runs.
    const QString ok = QStringLiteral("{server}/ok");
    QTest::newRow("every link fine") << QStringList{ok, QStringLiteral("{server}/other")} << 0 << QString();
    QTest::newRow("one not found") << QStringList{ok, QStringLiteral("{server}/missing")} << 1 << QString();
    QTest::newRow("connection refused") << QStringList{QStringLiteral("{closed}")} << 1 << QString();
    QTest::newRow("only skipped links") << QStringList{QStringLiteral("mailto:a@b.test"), QStringLiteral("javascript:void(0)")}
                                        << 0 << QString();
    QTest::newRow("empty URL file, said so") << QStringList{QStringLiteral("--file"), QStringLiteral("/dev/null")} << 0
                                             << QStringLiteral("korvel-check: no links found in the inputs");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus"), ok} << 2
                                    << QStringLiteral("korvel-check: unknown option '--bogus'");
    QTest::newRow("bad number of jobs") << QStringList{QStringLiteral("--jobs"), QStringLiteral("0"), ok} << 2
                                        << QStringLiteral("korvel-check: invalid value '0' for --jobs: a whole "
                                                          "number from 1 to 1000");
    QTest::newRow("bad format") << QStringList{QStringLiteral("--format=xml"), ok} << 2
                                << QStringLiteral("korvel-check: invalid value 'xml' for --format: text, json, jsonl, "
                                                  "csv, junit, markdown, html, sarif, github or codeclimate");
    QTest::newRow("option without its value") << QStringList{ok, QStringLiteral("--timeout")} << 2
                                              << QStringLiteral("korvel-check: option '--timeout' needs a value");
    QTest::newRow("nothing to check") << QStringList{QStringLiteral("--jobs=4")} << 2
                                      << QStringLiteral("korvel-check: no URL, URL file or page given");
    QTest::newRow("URL file that cannot be opened") << QStringList{ok, QStringLiteral("-f"), QStringLiteral("/nonexistent/urls.txt")}
                                                    << 2
                                                    << QStringLiteral("korvel-check: cannot open /nonexistent/urls.txt: no "
                                                                      "such file or directory");
    QTest::newRow("a folder for a URL file") << QStringList{ok, QStringLiteral("-f"), QStringLiteral("/")} << 2
                                             << QStringLiteral("korvel-check: cannot open /: it is a folder");
    QTest::newRow("page that cannot be opened") << QStringList{QStringLiteral("--page"), QStringLiteral("/nonexistent/a.html")}
                                                << 2
                                                << QStringLiteral("korvel-check: cannot open /nonexistent/a.html: no such "
                                                                  "file or directory");
    QTest::newRow("CA file that cannot be opened") << QStringList{QStringLiteral("--ca-file"), QStringLiteral("/nonexistent/ca.pem"), ok}
                                                   << 2
                                                   << QStringLiteral("korvel-check: cannot open /nonexistent/ca.pem: no "
                                                                     "such file or directory");
    QTest::newRow("a folder for a cookie jar") << QStringList{QStringLiteral("--cookie-jar"), QStringLiteral("/"), ok} << 2
                                               << QStringLiteral("korvel-check: cannot open the cookie jar /: it is a folder");
    QTest::newRow("report file in a missing folder") << QStringList{QStringLiteral("--output"), QStringLiteral("/nonexistent/r.html"), ok}
                                                     << 2
                                                     << QStringLiteral("korvel-check: cannot write /nonexistent/r.html: No such file or directory");
    QTest::newRow("cache age without a cache")
        << QStringList{QStringLiteral("--max-cache-age"), QStringLiteral("2h"), ok} << 2
        << QStringLiteral("korvel-check: --max-cache-age given without --cache: it says how old a cached verdict may be");
    QTest::newRow("a remap into a name is refused")
        << QStringList{QStringLiteral("--remap"), QStringLiteral("https?://127\\.0\\.0\\.2 invalid"), ok} << 2
        << QStringLiteral("korvel-check: invalid value 'https?://127\\.0\\.0\\.2 invalid' for --remap: the "
                          "replacement starts with neither a scheme (https:, file:) nor a group ($1): without a scheme "
                          "a URL's start would be taken for a host name");
    QTest::newRow("a glob that matches nothing, beside a good input")
        << QStringList{ok, QStringLiteral("no-such-folder/*.md")} << 2
        << QStringLiteral("korvel-check: no file matches no-such-folder/*.md");
    QTest::newRow("a URL remapped into no URL is broken, never asked of a host")
        << QStringList{QStringLiteral("--remap"), QStringLiteral("^http://(.*) $1"), ok} << 1 << QString();
    QTest::newRow("dump listing in a missing folder")
        << QStringList{QStringLiteral("--dump"), QStringLiteral("--output"), QStringLiteral("/nonexistent/r.txt"), ok} << 2
        << QStringLiteral("korvel-check: cannot write /nonexistent/r.txt: No such file or directory");
}

void TstKorvelCheck::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const QString closed = QString::fromLatin1(closedPortUrl());
    for (QString &argument : arguments) {
        argument.replace(QStringLiteral("{server}"), QString::fromLatin1(m_server->url("")));
        argument.replace(QStringLiteral("{closed}"), closed);
    }
    const Run run = runProgram(arguments);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 2) {
        QCOMPARE(QString::fromUtf8(run.err).section(u'\n', 0, 0), message);
        QVERIFY(run.out.isEmpty());
        // Usage mistakes point at --help; unreadable inputs need no hint.
        QCOMPARE(run.err.contains("Try 'korvel-check --help'"), message.contains(u"option") || message.contains(u"value")
                                                                    || message.contains(u"given"));
    } else {
        // Quiet when standard error is no terminal, but for what the user
        // must know; then the summary, once, last (none without a URL,
        // which the message says).
        QCOMPARE(QString::fromUtf8(messagesOf(run.err)).section(u'\n', 0, 0), message);
        const QList<QByteArray> lines = run.err.trimmed().split('\n');
        QCOMPARE(run.err.count(" URLs in ") + run.err.count(" URL in "), message.isEmpty() ? 1 : 0);
        if (message.isEmpty())
            QVERIFY2(lines.last().contains(" in ") && lines.last().endsWith(" skipped"), run.err.constData());
        QCOMPARE(run.err.contains("error: "), exitCode == 1);
    }
}

void TstKorvelCheck::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("json") << QStringLiteral("json");
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("junit") << QStringLiteral("junit");
}

void TstKorvelCheck::formats()
{
    QFETCH(QString, format);

    const QString ok = QString::fromLatin1(m_server->url("/ok"));
    const QString comma = QString::fromLatin1(m_server->url("/missing,1"));
    const QString moved = QString::fromLatin1(m_server->url("/moved"));
    const QString refused = QString::fromLatin1(closedPortUrl());
    const QString mail = QStringLiteral("mailto:\"a,b\"@x.test");
    const Run run = runProgram({QStringLiteral("--format"), format, ok, comma, moved, mail, ok + "#again", refused});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray());

    QList<Row> expected{
        {ok, "ok", "200", "OK", ok, "", "argument"},
        {comma, "broken", "404", "not found", comma, "", "argument"},
        {moved, "ok", "200", "OK", ok, "", "argument"},
        {mail, "skipped", "0", "", "", "not a web link: mailto:", "argument"},
        {refused, "broken", "0", "other", refused,
         QStringLiteral("Failed to connect to 127.0.0.3 port %1: Connection refused").arg(QUrl(refused).port()),
         "argument"},
    };
    QList<Row> rows;
    if (format == u"json") {
        QJsonObject summary;
        rows = rowsOfJson(run.out, &summary);
        QCOMPARE(summary.value(u"total").toInt(), 5);
        QCOMPARE(summary.value(u"ok").toInt(), 2);
        QCOMPARE(summary.value(u"broken").toInt(), 2);
        QCOMPARE(summary.value(QLatin1StringView("skipped")).toInt(), 1);
        QVERIFY(summary.value(u"seconds").isDouble());
    } else if (format == u"csv") {
        QStringList header;
        rows = rowsOfCsv(run.out, &header);
        QCOMPARE(header, (QStringList{"url", "verdict", "status", "category", "final_url", "time_ms", "detail", "source",
                                      "warnings"}));
    } else {
        QXmlStreamAttributes suite;
        rows = rowsOfJunit(run.out, &suite);
        // The arguments are one suite, a failing case per broken URL (those
        // as written, the case's name), why in its message.
        QCOMPARE(suite.value(QLatin1StringView("name")).toString(), QStringLiteral("command line"));
        QCOMPARE(suite.value(QLatin1StringView("tests")).toString(), QStringLiteral("2"));
        QCOMPARE(suite.value(QLatin1StringView("failures")).toString(), QStringLiteral("2"));
        QList<Row> broken;
        for (Row row : std::as_const(expected)) {
            if (row.verdict != u"broken")
                continue;
            row.detail = QStringLiteral("link ") + row.url + QStringLiteral(": ")
                       + (row.status != u"0" ? row.status + u' ' + row.category : row.detail);
            row.status.clear();
            row.category.clear();
            row.finalUrl.clear();
            row.source = QStringLiteral("command line");
            broken += row;
        }
        expected = broken;
    }
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].url, expected[i].url);
        QCOMPARE(rows[i].verdict, expected[i].verdict);
        QCOMPARE(rows[i].status, expected[i].status);
        QCOMPARE(rows[i].category, expected[i].category);
        QCOMPARE(rows[i].finalUrl, expected[i].finalUrl);
        QCOMPARE(rows[i].detail, expected[i].detail);
        QCOMPARE(rows[i].source, expected[i].source);
    }
}

void TstKorvelCheck::duplicatesCheckedOnce()
{
    QTemporaryDir dir;
    const QByteArray url = m_server->url("/twice");
    // The same URL as given, with a fragment, without the scheme, with a
    // capitalised host, on a later line and on the command line again.
    const QByteArray noScheme = url.mid(7);
    const QByteArray file = url + "\n" + url + "#part\r\n" + noScheme + "\n\n" + m_server->url("/missing") + "\n" + url + "\n";
    QVERIFY(writeTestFile(dir.filePath("urls.txt"), file));
    const Run run = runProgram({QStringLiteral("-f"), dir.filePath("urls.txt"), QString::fromLatin1(url),
                                QStringLiteral("--format=csv")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(m_server->requestCount("/twice"), 1);
    QCOMPARE(m_server->requestCount("/missing"), 1);
    const QList<QStringList> records = readCsv(run.out);
    QCOMPARE(records.size(), 3); // header and two URLs
    QCOMPARE(records[1][0], QString::fromLatin1(url));
    QCOMPARE(records[1][7], dir.filePath("urls.txt") + ":1");
    QCOMPARE(records[2][7], dir.filePath("urls.txt") + ":5");
}

void TstKorvelCheck::webPageLinksResolved()
{
    LoopbackServer other;
    QVERIFY(other.start(QHostAddress(QStringLiteral("127.0.0.4"))));
    const QByteArray page = "<html><a href=\"a.html\">a</a> <A HREF=\"../up.html\">up</A>\n"
                            "<a href=\"/root.html\">r</a> <a href=\"sub/x.html?q=1&amp;r=2#frag\">x</a>\n"
                            "<a href=\"//"
                          + other.url("/far").mid(7) + "\">far</a> <a href=\"#top\">top</a>\n"
                            "<a href=\"mailto:a@b.test\">m</a> <a href=\"javascript:go()\">j</a> <a href=\"\">e</a>\n"
                            "<a href=\"missing.html\">gone</a> <a href=\"a.html\">again</a></html>\n";
    m_server->setHandler([&](const Request &request) {
        if (request.path == "/start")
            return Reply{LoopbackServer::answer(302, "Location: /dir/page.html\r\n")};
        if (request.path == "/dir/page.html")
            return Reply{LoopbackServer::answer(200, "Content-Type: text/html\r\n", page)};
        if (request.path == "/dir/missing.html")
            return Reply{LoopbackServer::answer(404)};
        return Reply{LoopbackServer::answer(200)};
    });

    const Run run = runProgram({QStringLiteral("--page"), QString::fromLatin1(m_server->url("/start")),
                                QStringLiteral("--format=json")});
    QCOMPARE(run.exitCode, 1);
    QJsonObject summary;
    const QList<Row> rows = rowsOfJson(run.out, &summary);
    const QString base = QString::fromLatin1(m_server->url(""));
    const QString page1 = base + "/dir/page.html";
    QStringList urls;
    for (const Row &row : rows)
        urls += row.url;
    // Relative links resolve against the page's final address, after its
    // redirect; the page itself is reported first.
    QCOMPARE(urls, (QStringList{base + "/start", base + "/dir/a.html", base + "/up.html", base + "/root.html",
                                base + "/dir/sub/x.html?q=1&r=2", QString::fromLatin1(other.url("/far")), "#top",
                                "mailto:a@b.test", "javascript:go()", base + "/dir/missing.html"}));
    QCOMPARE(rows[0].finalUrl, page1);
    // Links are found where they are on the page, named by the address asked.
    QCOMPARE(rows[1].source, base + "/start:1:16");
    QCOMPARE(rows[2].source, base + "/start:1:39");
    QCOMPARE(rows[3].source, base + "/start:2:10");
    // An empty href is the page itself: no link.
    QCOMPARE(summary.value(QLatin1StringView("skipped")).toInt(), 3);
    QCOMPARE(summary.value(u"broken").toInt(), 1);
    QCOMPARE(rows.last().verdict, QStringLiteral("broken"));
    QCOMPARE(other.requestCount("/far"), 1);
    QCOMPARE(m_server->requestCount("/dir/a.html"), 1);
    QCOMPARE(m_server->requestCount("/dir/sub/x.html?q=1&r=2"), 1);
    // The page was fetched with GET, its links asked with HEAD.
    for (const Request &request : m_server->requests())
        QCOMPARE(request.method, request.path == "/start" || request.path == "/dir/page.html" ? "GET" : "HEAD");
}

void TstKorvelCheck::localPageLinks()
{
    QTemporaryDir dir;
    QVERIFY(writeTestFile(dir.filePath("site/docs/there.html"), "x"));
    QVERIFY(writeTestFile(dir.filePath("site/top.html"), "x"));
    const QByteArray page = "<a href=\"there.html#part\">1</a> <a href=\"../top.html\">2</a>"
                            "<a href=\"nothere.html\">3</a> <a href=\""
                          + m_server->url("/ok") + "\">4</a> <a href=\"#frag\">5</a>";
    QVERIFY(writeTestFile(dir.filePath("site/docs/page.html"), page));

    // A relative page name, from the folder the program runs in.
    const Run run = runProgram({QStringLiteral("-p"), QStringLiteral("site/docs/page.html"), QStringLiteral("--format=csv")},
                               {}, dir.path());
    QCOMPARE(run.exitCode, 1);
    const QList<QStringList> records = readCsv(run.out);
    QCOMPARE(records.size(), 6);
    const QString docs = QUrl::fromLocalFile(QDir(dir.path()).canonicalPath() + "/site/docs/").toString();
    const QString site = QUrl::fromLocalFile(QDir(dir.path()).canonicalPath() + "/site/").toString();
    QCOMPARE(records[1].mid(0, 4), (QStringList{docs + "there.html", "ok", "0", "OK"}));
    QCOMPARE(records[2].mid(0, 4), (QStringList{site + "top.html", "ok", "0", "OK"}));
    QCOMPARE(records[3].mid(0, 4), (QStringList{docs + "nothere.html", "broken", "0", "not found"}));
    QCOMPARE(records[3][6], QStringLiteral("no such file; did you mean `there.html`?")); // two edits away
    QCOMPARE(records[4].mid(0, 4), (QStringList{QString::fromLatin1(m_server->url("/ok")), "ok", "200", "OK"}));
    QCOMPARE(records[5].mid(0, 2), (QStringList{"#frag", "skipped"}));
    QCOMPARE(records[5][7], QStringLiteral("site/docs/page.html:1:140"));
}

void TstKorvelCheck::standardInputAndUrlFile()
{
    const QByteArray input = m_server->url("/one") + "\r\n  " + m_server->url("/missing") + "  \r\n\r\n"
                           + m_server->url("/two").mid(7) + "\r\n";
    const Run run = runProgram({QStringLiteral("-"), QStringLiteral("--format=csv")}, input);
    QCOMPARE(run.exitCode, 1);
    const QList<QStringList> records = readCsv(run.out);
    QCOMPARE(records.size(), 4);
    QCOMPARE(records[1][0], QString::fromLatin1(m_server->url("/one")));
    QCOMPARE(records[1][7], QStringLiteral("stdin:1"));
    QCOMPARE(records[2][1], QStringLiteral("broken"));
    QCOMPARE(records[2][7], QStringLiteral("stdin:2"));
    // No scheme: taken as http://.
    QCOMPARE(records[3][0], QString::fromLatin1(m_server->url("/two")));
    QCOMPARE(records[3][7], QStringLiteral("stdin:4"));
}

void TstKorvelCheck::standardInputBounds_data()
{
    QTest::addColumn<QByteArray>("input"); // SERVER stands for the server's address
    QTest::addColumn<qint64>("padTo"); // the input filled up with "x" to this size; 0: as it is
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // the first line on standard error
    QTest::addColumn<QByteArrayList>("checked"); // the lines checked, before they are cut

    // The rules of a URL file: lines cut at 4,096 bytes, and 1 GiB at most.
    const QByteArray longLine = "SERVER/long/" + QByteArray(5000, 'a');
    QTest::newRow("a long line is cut") << longLine + "\nSERVER/two\n" << qint64(0) << 0 << QString()
                                        << QByteArrayList{longLine, "SERVER/two"};
    QTest::newRow("past the bound nothing is checked")
        << QByteArray("SERVER/one\n") << (qint64(1) << 30) + 1 << 2
        << "korvel-check: standard input is too long: a list of URLs holds at most 1 GiB" << QByteArrayList();
}

void TstKorvelCheck::standardInputBounds()
{
    QFETCH(QByteArray, input);
    QFETCH(qint64, padTo);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QByteArrayList, checked);

    const QByteArray server = m_server->url("");
    input.replace("SERVER", server);
    if (padTo > 0)
        input.append(QByteArray(padTo - input.size(), 'x'));
    const Run run = runProgram({QStringLiteral("-"), QStringLiteral("--format=csv")}, input);
    input = {};
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.err).section(u'\n', 0, 0), message);
    QByteArrayList reported;
    for (const QStringList &record : readCsv(run.out).mid(1))
        reported += record.first().toUtf8();
    for (QByteArray &line : checked) {
        line.replace("SERVER", server);
        line.truncate(4096);
    }
    QCOMPARE(reported, checked);
    QCOMPARE(m_server->requests().size(), checked.size());
}

void TstKorvelCheck::userAgent_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("the program's by default") << QStringList() << QByteArray("User-Agent: korvel-check/");
    QTest::newRow("when asked") << QStringList{QStringLiteral("--user-agent"), QStringLiteral("ci-bot/1.0 (test)")}
                                << QByteArray("User-Agent: ci-bot/1.0 (test)\r\n");
}

void TstKorvelCheck::userAgent()
{
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, line);
    const Run run = runProgram(extra + QStringList{QString::fromLatin1(m_server->url("/ua"))});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(m_server->requests().size(), 1);
    const QByteArray request = m_server->requests().first().bytes;
    QVERIFY2(request.contains("\r\n" + line), request.constData());
    QCOMPARE(request.count("User-Agent"), 1);
}

void TstKorvelCheck::reportKeepsInputOrder()
{
    // The first URL answers last; the report still lists it first.
    const QStringList urls{QString::fromLatin1(m_server->url("/slow")), QString::fromLatin1(m_server->url("/a")),
                           QString::fromLatin1(m_server->url("/b"))};
    const Run run = runProgram(QStringList{QStringLiteral("--verbose")} + urls);
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    QCOMPARE(lines.size(), 4); // three results, the final break
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(lines[i].startsWith("ok      200 OK"), lines[i].constData());
        QVERIFY2(lines[i].endsWith(urls[i].toLatin1()), lines[i].constData());
    }
    QVERIFY2(run.err.startsWith("3 URLs in ") && run.err.endsWith(" s: 3 ok, 0 broken, 0 skipped\n"), run.err.constData());
}

void TstKorvelCheck::helpDocumentsFields()
{
    const Run run = runProgram({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    for (const char *word : {"--jobs", "--per-host", "--method", "--timeout", "--retries", "--user-agent", "--format",
                             "--rate-limit", "--header", "--basic-auth", "--netrc", "--cookie-jar", "--proxy",
                             "--no-proxy", "--no-keep-alive", "--ca-file", "final_url", "time_ms", "Exit status",
                             "--offline", "--check-fragments", "--root-dir", "--remap", "--dump", "\"sources\"",
                             "FILE:LINE:COLUMN", "--output", "markdown", "html", "sarif", "jsonl", "--accept",
                             "--cache", "--max-cache-age", "--shard"})
        QVERIFY2(run.out.contains(word), word);
}

void TstKorvelCheck::passwordsNeverShown_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("text") << QStringLiteral("text");
    QTest::newRow("json") << QStringLiteral("json");
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("junit") << QStringLiteral("junit");
    QTest::newRow("markdown") << QStringLiteral("markdown");
    QTest::newRow("html") << QStringLiteral("html");
    QTest::newRow("sarif") << QStringLiteral("sarif");
    QTest::newRow("jsonl") << QStringLiteral("jsonl");
    QTest::newRow("github") << QStringLiteral("github");
    QTest::newRow("codeclimate") << QStringLiteral("codeclimate");
}

void TstKorvelCheck::passwordsNeverShown()
{
    // Logins reach the server; neither a --basic-auth password nor one in a
    // URL (answered, refused, redirected or invalid) appears in any output.
    QFETCH(QString, format);
    const QByteArray port = QByteArray::number(m_server->serverPort());
    const QString refused = QString::fromLatin1(closedPortUrl()).replace(QStringLiteral("http://"), QStringLiteral("http://carol:refusedPw1@"));
    const Run run = runProgram({QStringLiteral("--format"), format, QStringLiteral("--basic-auth"),
                                QStringLiteral("missing alice:optionPw1"), QStringLiteral("--proxy"),
                                QStringLiteral("http://proxyuser:proxyPw1@-nohost.invalid:1"), QStringLiteral("--no-proxy"),
                                QStringLiteral("127.0.0.2,127.0.0.3"),
                                QString::fromLatin1(m_server->url("/missing")),
                                QStringLiteral("http://bob:urlPw1@127.0.0.2:%1/moved").arg(QString::fromLatin1(port)),
                                refused, QStringLiteral("http://dave:invalidPw1@")});
    QCOMPARE(run.exitCode, 1);
    for (const char *secret : {"optionPw1", "urlPw1", "refusedPw1", "invalidPw1", "proxyPw1"}) {
        QVERIFY2(!run.out.contains(secret), run.out.constData());
        QVERIFY2(!run.err.contains(secret), run.err.constData());
    }
    QByteArrayList logins;
    for (const Request &request : m_server->requests()) {
        for (const QByteArray &line : request.bytes.split('\n')) {
            if (line.startsWith("Authorization: Basic "))
                logins.append(QByteArray::fromBase64(line.mid(21).trimmed()));
        }
    }
    QVERIFY2(logins.contains("alice:optionPw1"), logins.join(' ').constData());
    QVERIFY2(logins.contains("bob:urlPw1"), logins.join(' ').constData());
}

void TstKorvelCheck::passwordsOfEveryInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("options");
    const QStringList inputs{"url file", "stdin", "html", "markdown", "text file", "web page", "crawl"};
    const QStringList formats{"text", "json", "jsonl", "csv", "junit", "markdown", "html", "sarif", "github", "codeclimate"};
    for (const QString &input : inputs) {
        for (const QString &format : formats)
            QTest::addRow("%s, %s", qPrintable(input), qPrintable(format)) << input << QStringList{"--format", format};
        QTest::addRow("%s, --dump", qPrintable(input)) << input << QStringList{"--dump"};
    }
}

void TstKorvelCheck::passwordsOfEveryInput()
{
    // Every kind of input holds links with logins: valid (asked of the
    // server, with the login), invalid (no URL at all), of another scheme,
    // scheme-relative, and a password with an "@" in it. No password shows
    // in any format or on standard error.
    QFETCH(QString, input);
    QFETCH(QStringList, options);
    const QByteArray server = m_server->url("");
    const QByteArray valid = "http://v:validPw1@" + server.mid(7) + "/ok";
    const QByteArrayList links{valid, "http://i:invalidPw1@[::1/x", "ftp://f:ftpPw1@-nohost.invalid/file",
                               "http://a:at@sign1@[::1/y"};
    const QByteArrayList documentOnly{"//s:schemePw1@[::1/z"};
    const QByteArrayList secrets{"validPw1", "invalidPw1", "ftpPw1", "sign1", "schemePw1"};
    QByteArray lines, html, markdown, text;
    for (const QByteArray &link : links) {
        lines += link + '\n';
        text += "see " + link + " there\n";
        markdown += "[a link](<" + link + ">)\n";
    }
    for (const QByteArray &link : links + documentOnly)
        html += "<a href=\"" + link + "\">x</a>\n";
    m_server->setHandler([html](const Request &request) {
        if (request.path == "/page.html")
            return Reply{LoopbackServer::answer(200, "Content-Type: text/html\r\n", html)};
        return Reply{LoopbackServer::answer(200)};
    });

    QTemporaryDir dir;
    QVERIFY(writeTestFile(dir.filePath("urls.txt"), lines) && writeTestFile(dir.filePath("page.html"), html)
            && writeTestFile(dir.filePath("page.md"), markdown) && writeTestFile(dir.filePath("notes.txt"), text));
    const QString page = QString::fromLatin1(server + "/page.html");
    const QMap<QString, QStringList> arguments{
        {"url file", {"-f", "urls.txt"}}, {"stdin", {"-"}},          {"html", {"page.html"}},
        {"markdown", {"page.md"}},        {"text file", {"notes.txt"}}, {"web page", {"--page", page}},
        {"crawl", {"--recurse", page}},
    };
    const Run run = runProgram(options + arguments.value(input), input == u"stdin" ? lines : QByteArray(), dir.path());
    QVERIFY2(run.exitCode == 0 || run.exitCode == 1, run.err.constData());
    QVERIFY2(!run.out.isEmpty(), run.err.constData());
    for (const QByteArray &secret : secrets) {
        QVERIFY2(!run.out.contains(secret), run.out.constData());
        QVERIFY2(!run.err.contains(secret), run.err.constData());
    }
    // The logins themselves are kept: the valid one reached the server.
    if (options != QStringList{"--dump"}) {
        bool loggedIn = false;
        for (const Request &request : m_server->requests())
            loggedIn = loggedIn || request.bytes.contains("Authorization: Basic " + QByteArray("v:validPw1").toBase64());
        QVERIFY(loggedIn);
    }
}

void TstKorvelCheck::cookieJarReadAndWritten()
{
    QTemporaryDir dir;
    const QString jar = dir.filePath(QStringLiteral("cookies.txt"));
    QVERIFY(writeTestFile(jar, "# Netscape HTTP Cookie File\n127.0.0.2\tFALSE\t/\tFALSE\t0\tfrom\tjar\n"));
    m_server->setHandler([](const Request &request) {
        if (request.path == "/set")
            return Reply{LoopbackServer::answer(200, "Set-Cookie: fresh=1; Path=/; Max-Age=3600\r\n")};
        return Reply{LoopbackServer::answer(200)};
    });
    const Run run = runProgram({QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--cookie-jar"), jar,
                                QString::fromLatin1(m_server->url("/set")), QString::fromLatin1(m_server->url("/next"))});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(messagesOf(run.err), QByteArray());
    const QList<Request> requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY2(requests.at(0).bytes.contains("\r\nCookie: from=jar\r\n"), requests.at(0).bytes.constData());
    QVERIFY2(requests.at(1).bytes.contains("fresh=1"), requests.at(1).bytes.constData());
    QFile written(jar);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QVERIFY2(text.startsWith("# Netscape HTTP Cookie File\n"), text.constData());
    QVERIFY2(text.contains("\tfrom\tjar\n") && text.contains("\tfresh\t1\n"), text.constData());
}

void TstKorvelCheck::netrcLogins()
{
    // With --netrc the login for a host comes from ~/.netrc; without it,
    // none is sent. The password shows nowhere.
    QTemporaryDir home;
    QVERIFY(writeTestFile(home.filePath(QStringLiteral(".netrc")), "machine 127.0.0.2 login nina password netrcPw1\n"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    const QString url = QString::fromLatin1(m_server->url("/missing"));
    const Run without = runProgram({url}, {}, {}, environment);
    const Run with = runProgram({QStringLiteral("--netrc"), url}, {}, {}, environment);
    QCOMPARE(without.exitCode, 1);
    QCOMPARE(with.exitCode, 1);
    QVERIFY(!with.out.contains("netrcPw1") && !with.err.contains("netrcPw1"));
    const QList<Request> requests = m_server->requests();
    QCOMPARE(requests.size(), 2); // one HEAD each: 404 is final
    QVERIFY2(!requests.at(0).bytes.contains("Authorization:"), requests.at(0).bytes.constData());
    QVERIFY2(requests.at(1).bytes.contains("\r\nAuthorization: Basic " + QByteArray("nina:netrcPw1").toBase64() + "\r\n"),
             requests.at(1).bytes.constData());
}

namespace {

// A small site with good and broken links, fragments, a folder link, a
// root-relative link and links to its own address on the web:
//   site/index.html      the home page
//   site/docs/guide.md   Markdown with headings
//   site/docs/index.html a folder's index
//   site/notes.txt       plain text with a URL
//   site/.git/x.html     hidden: never read
bool writeSite(const QString &root)
{
    return writeTestFile(root + "/site/index.html",
                     "<!doctype html><html><head><link rel=stylesheet href='style.css'></head><body>\n"
                     "<h1 id=intro>Intro</h1><a name=old></a>\n"
                     "<a href=docs/>docs</a> <a href=\"docs/guide.md#getting-started\">guide</a>\n"
                     "<a href=\"docs/guide.md#no-such-heading\">bad heading</a> <img src=missing.png>\n"
                     "<a href=#intro>i</a> <a href=#old>o</a> <a href=#top>t</a> <a href=#gone>g</a>\n"
                     "<a href=/docs/index.html#part>root</a> <a href=https://site.test/docs/>own address</a>\n"
                     "<a href=docs/index.html#:~:text=Part>its text</a> <a href=docs/index.html#part:~:text=P>its id, then text</a>\n"
                     "<!-- <a href=commented.html> --><script>var a = '<a href=\"script.html\">';</script>\n"
                     "</body></html>\n")
        && writeTestFile(root + "/site/style.css", "body { background: url(bg.png) }")
        && writeTestFile(root + "/site/docs/index.html",
                     "<p id=part>Part</p><a href=../index.html#intro>home</a> <a href=../gone.html>gone</a>")
        && writeTestFile(root + "/site/docs/guide.md",
                     "# Guide\n\n## Getting started\n\nSee [home](../index.html#intro), [bad](#nowhere),\n"
                     "[start](#getting-started) and `[code](not-a-link.html)`.\n")
        && writeTestFile(root + "/site/notes.txt", "Served at http://127.0.0.1:1/ (not in the folder walk).\n")
        && writeTestFile(root + "/site/.git/x.html", "<a href=hidden-link.html>x</a>");
}

// url -> verdict and detail, from a JSON report.
QMap<QString, QString> verdictsOf(const QByteArray &json, const QString &root)
{
    QMap<QString, QString> verdicts;
    QJsonObject summary;
    for (const Row &row : rowsOfJson(json, &summary)) {
        QString url = row.url;
        url.replace(QUrl::fromLocalFile(root).toString(), QStringLiteral("ROOT"));
        verdicts.insert(url, row.detail.isEmpty() ? row.verdict : row.verdict + " (" + row.detail + ")");
    }
    return verdicts;
}

} // namespace

void TstKorvelCheck::inputKinds_data()
{
    QTest::addColumn<QStringList>("arguments"); // {dir} is the test's folder
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("sources"); // of the results, in order

    QTest::newRow("URL with its scheme") << QStringList{"{server}/ok"} << QByteArray() << QStringList{"argument"};
    QTest::newRow("standard input, scheme guessed on its lines")
        << QStringList{"-"} << QByteArray("{host}/a\n\n{server}/b\n") << QStringList{"stdin:1", "stdin:3"};
    QTest::newRow("URL file with -f") << QStringList{"-f", "urls.list"} << QByteArray()
                                      << QStringList{"urls.list:1", "urls.list:2"};
    QTest::newRow("plain text file: the URLs in it")
        << QStringList{"notes.txt"} << QByteArray() << QStringList{"notes.txt:1:5", "notes.txt:2:2"};
    QTest::newRow("HTML by its content") << QStringList{"page"} << QByteArray() << QStringList{"page:1:25"};
    QTest::newRow("HTML by its name, relative links") << QStringList{"in/page.html"} << QByteArray()
                                                      << QStringList{"in/page.html:1:11", "in/page.html:1:29"};
    QTest::newRow("Markdown by its extension") << QStringList{"in/read.md"} << QByteArray()
                                               << QStringList{"in/read.md:3:10"};
    QTest::newRow("folder: its HTML and Markdown, sorted")
        << QStringList{"in"} << QByteArray()
        << QStringList{"in/page.html:1:11", "in/page.html:1:29", "in/read.md:3:10"};
    QTest::newRow("glob") << QStringList{"in/*.md"} << QByteArray() << QStringList{"in/read.md:3:10"};
    QTest::newRow("-p on a file whatever its name") << QStringList{"-p", "notes.txt"} << QByteArray() << QStringList{};
    QTest::newRow("every kind at once, in order")
        << QStringList{"in/read.md", "{server}/x", "-", "notes.txt"} << QByteArray("{server}/y\n")
        << QStringList{"in/read.md:3:10", "argument", "stdin:1", "notes.txt:1:5", "notes.txt:2:2"};
}

void TstKorvelCheck::inputKinds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, sources);

    QTemporaryDir dir;
    const QByteArray server = m_server->url("");
    QVERIFY(writeTestFile(dir.filePath("urls.list"), server + "/f1\n" + server.mid(7) + "/f2\n"));
    QVERIFY(writeTestFile(dir.filePath("notes.txt"), "See " + server + "/t1, and\n(" + server + "/t2).\n"));
    QVERIFY(writeTestFile(dir.filePath("page"), "<!DOCTYPE html><a href=\"" + server + "/p\">p</a>"));
    QVERIFY(writeTestFile(dir.filePath("in/page.html"), "<img src=\"read.md\"><a href=\"" + server + "/h1\">1</a>"));
    QVERIFY(writeTestFile(dir.filePath("in/read.md"), "# Read\n\nSee [it](" + server + "/m).\n"));
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("{server}"), QString::fromLatin1(server));
    input.replace("{server}", server);
    input.replace("{host}", server.mid(7));

    const Run run = runProgram(arguments + QStringList{"--format=json"}, input, dir.path());
    QCOMPARE(run.exitCode, 0);
    QJsonObject summary;
    QStringList got;
    for (const Row &row : rowsOfJson(run.out, &summary))
        got += row.source;
    QCOMPARE(got, sources);
    QCOMPARE(summary.value(u"broken").toInt(), 0);
}

void TstKorvelCheck::inputErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // the first line on standard error

    QTest::newRow("a name with no scheme is no host")
        << QStringList{"urls.txt"} << 2
        << "korvel-check: 'urls.txt' is no file, folder, glob or URL (a URL needs its scheme, such as https://)";
    QTest::newRow("a host and port with no scheme")
        << QStringList{"localhost:8080/"} << 2
        << "korvel-check: 'localhost:8080/' is no file, folder, glob or URL (a URL needs its scheme, such as "
           "https://)";
    QTest::newRow("a folder is no page") << QStringList{"-p", "empty"} << 2
                                         << "korvel-check: cannot open empty: it is a folder";
    QTest::newRow("bad --remap") << QStringList{"--remap", "(x", "empty"} << 2
                                 << "korvel-check: invalid value '(x' for --remap: a regex and its replacement, "
                                    "separated by a blank";
    QTest::newRow("a folder with nothing to read stops the run")
        << QStringList{"empty"} << 2 << "korvel-check: no HTML or Markdown file in folder empty";
    QTest::newRow("a glob that matches nothing stops the run")
        << QStringList{"*.nothing"} << 2 << "korvel-check: no file matches *.nothing";
    QTest::newRow("a glob that matches nothing, beside a folder with documents")
        << QStringList{"site", "*.nothing"} << 2 << "korvel-check: no file matches *.nothing";
    QTest::newRow("a folder whose documents hold no links: said, and fine")
        << QStringList{"site"} << 0 << "korvel-check: no links found in the inputs";
}

void TstKorvelCheck::inputErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("empty")));
    QVERIFY(writeTestFile(dir.filePath("site/index.html"), "<p>no links</p>"));
    const Run run = runProgram(arguments, {}, dir.path());
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.err).section(u'\n', 0, 0), message);
    if (exitCode == 2) {
        QVERIFY(run.out.isEmpty());
    } else {
        QVERIFY(run.err.endsWith("korvel-check: no links found in the inputs\n"));
        QCOMPARE(run.out, QByteArray());
    }
    QVERIFY(m_server->requests().isEmpty());
}

void TstKorvelCheck::localSite_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("verdicts"); // "url: verdict (detail)", ROOT for the test's folder

    const QStringList common{
        "ROOT/site/style.css: ok",
        "ROOT/site/docs/: ok",
        "ROOT/site/docs/guide.md#getting-started: ok",
        "ROOT/site/docs/guide.md#no-such-heading: broken (fragment #no-such-heading not found)",
        "ROOT/site/missing.png: broken (no such file)",
        "ROOT/site/index.html#intro: ok",
        "ROOT/site/index.html#old: ok",
        "ROOT/site/index.html#top: ok",
        "ROOT/site/index.html#gone: broken (fragment #gone not found)",
        "ROOT/site/docs/index.html#:~:text=Part: ok",
        "ROOT/site/docs/index.html#part:~:text=P: ok",
    };
    QTest::newRow("fragments, root-relative skipped without --root-dir, web skipped offline")
        << QStringList{"--check-fragments", "--offline"}
        << common + QStringList{
               "/docs/index.html#part: skipped (root-relative link; --root-dir says where the site's root is)",
               "https://site.test/docs/: skipped (offline: not a local file)",
               "ROOT/site/gone.html: broken (no such file)",
               "ROOT/site/docs/guide.md#nowhere: broken (fragment #nowhere not found)",
           };
    QTest::newRow("--exclude leaves local files alone, --include takes some back")
        << QStringList{"--check-fragments", "--offline", "--exclude", "gone|missing|guide", "--include", "guide\\.md$"}
        << QStringList{
               "ROOT/site/style.css: ok",
               "ROOT/site/docs/: ok",
               "ROOT/site/docs/guide.md#getting-started: ok",
               "ROOT/site/docs/guide.md#no-such-heading: broken (fragment #no-such-heading not found)",
               "ROOT/site/missing.png: skipped (excluded by --exclude)",
               "ROOT/site/index.html#intro: ok",
               "ROOT/site/index.html#old: ok",
               "ROOT/site/index.html#top: ok",
               "ROOT/site/index.html#gone: broken (fragment #gone not found)",
               "ROOT/site/docs/index.html#:~:text=Part: ok",
               "ROOT/site/docs/index.html#part:~:text=P: ok",
               "/docs/index.html#part: skipped (root-relative link; --root-dir says where the site's root is)",
               "https://site.test/docs/: skipped (offline: not a local file)",
               "ROOT/site/gone.html: skipped (excluded by --exclude)",
               "ROOT/site/docs/guide.md#nowhere: broken (fragment #nowhere not found)",
           };
    QTest::newRow("--root-dir and --remap: all local")
        << QStringList{"--check-fragments", "--offline", "--root-dir", "site", "--remap",
                       "^https://site\\.test/ {rootUrl}/site/"}
        << common + QStringList{
               "ROOT/site/docs/index.html#part: ok",
               "ROOT/site/docs/: ok",
               "ROOT/site/gone.html: broken (no such file)",
               "ROOT/site/docs/guide.md#nowhere: broken (fragment #nowhere not found)",
           };
}

void TstKorvelCheck::localSite()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, verdicts);

    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    QVERIFY(writeSite(root));
    for (QString &option : options)
        option.replace(QStringLiteral("{rootUrl}"), QUrl::fromLocalFile(root).toString());
    const Run run = runProgram(options + QStringList{"site", "--format=json"}, {}, root);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray());
    const QMap<QString, QString> got = verdictsOf(run.out, root);
    QStringList shown;
    for (auto it = got.cbegin(); it != got.cend(); ++it)
        shown += it.key() + ": " + it.value();
    QStringList expected = verdicts;
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(shown, expected);
    // Nothing hidden, commented out or inside a script or code was read.
    for (const char *never : {"hidden-link", "commented", "script.html", "not-a-link", "bg.png"})
        QVERIFY2(!run.out.contains(never), never);
}

void TstKorvelCheck::everyPlaceFound()
{
    QTemporaryDir dir;
    const QByteArray ok = m_server->url("/ok");
    QVERIFY(writeTestFile(dir.filePath("a.html"), "<a href=\"" + ok + "\">1</a>\n  <img src=\"" + ok + "#x\">"));
    QVERIFY(writeTestFile(dir.filePath("b.md"), "Also " + ok + "\n"));
    const Run run = runProgram({"a.html", "b.md", "--format=json"}, {}, dir.path());
    QCOMPARE(run.exitCode, 0);
    const QJsonArray results = QJsonDocument::fromJson(run.out).object().value(u"results").toArray();
    QCOMPARE(results.size(), 1);
    const QJsonObject result = results.first().toObject();
    QCOMPARE(result.value(u"source").toString(), QStringLiteral("a.html:1:10"));
    const QJsonArray expected{
        QJsonObject{{"source", "a.html"}, {"line", 1}, {"column", 10}},
        QJsonObject{{"source", "a.html"}, {"line", 2}, {"column", 13}},
        QJsonObject{{"source", "b.md"}, {"line", 1}, {"column", 6}},
    };
    QCOMPARE(result.value(u"sources").toArray(), expected);
    QCOMPARE(m_server->requestCount("/ok"), 1);

    // With --check-fragments, the URL with its fragment is a result of its
    // own; the server is still asked once.
    const Run fragments = runProgram({"a.html", "b.md", "--check-fragments", "--format=csv"}, {}, dir.path());
    const QList<QStringList> records = readCsv(fragments.out);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[1][0], QString::fromLatin1(ok));
    QCOMPARE(records[2][0], QString::fromLatin1(ok + "#x"));
    QCOMPARE(records[2][7], QStringLiteral("a.html:2:13"));
    QCOMPARE(m_server->requestCount("/ok"), 2); // once in each run
}

void TstKorvelCheck::unreadableDocuments_data()
{
    QTest::addColumn<QStringList>("arguments"); // in a folder holding site/a.md and the unreadable site/sub/b.md
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // the first line on standard error
    QTest::addColumn<QStringList>("results"); // "url verdict (detail) @source" of the json report

    const QString why = QStringLiteral("cannot open site/sub/b.md: permission denied");
    const QString ok = QStringLiteral("SERVER/ok ok () @site/a.md:1:6");
    QTest::newRow("found by a folder walk: broken, and the run goes on")
        << QStringList{"site", "--format=json"} << 1 << QString()
        << QStringList{ok, "site/sub/b.md broken (" + why + ") @site"};
    QTest::newRow("found by a glob") << QStringList{"site/**/*.md", "--format=json"} << 1 << QString()
                                     << QStringList{ok, "site/sub/b.md broken (" + why + ") @site/**/*.md"};
    QTest::newRow("named itself: a usage error") << QStringList{"site/a.md", "site/sub/b.md"} << 2
                                                 << "korvel-check: " + why << QStringList();
    QTest::newRow("a listing of links says why") << QStringList{"--dump", "site"} << 0
                                                 << "korvel-check: warning: " + why << QStringList();
}

// A document a folder walk or a glob finds but cannot read is a broken
// result that says why, and the others are checked; one named on the command
// line is a usage error. The file is unreadable by its mode; as root, the
// program runs without the capabilities that let root read any file.
void TstKorvelCheck::unreadableDocuments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QStringList, results);

    if (geteuid() == 0 && prctl(PR_CAPBSET_READ, CAP_SETPCAP, 0, 0, 0) != 1)
        QSKIP("root without CAP_SETPCAP cannot run the program unable to bypass file modes");
    QTemporaryDir dir;
    const QByteArray server = m_server->url("");
    QVERIFY(writeTestFile(dir.filePath("site/a.md"), "[ok](" + server + "/ok)\n"));
    QVERIFY(writeTestFile(dir.filePath("site/sub/b.md"), "[x](" + server + "/x)\n"));
    QVERIFY(QFile::setPermissions(dir.filePath("site/sub/b.md"), {}));
    const auto withoutFileModeBypass = [] {
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    };
    const Run run = runProgram(arguments, {}, dir.path(), QProcessEnvironment::systemEnvironment(), {},
                               withoutFileModeBypass);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.err).section(u'\n', 0, 0), message);
    QJsonObject summary;
    QStringList got;
    for (const Row &row : rowsOfJson(run.out, &summary)) {
        got += QStringLiteral("%1 %2 (%3) @%4")
                   .arg(QString(row.url).replace(QString::fromLatin1(server), QStringLiteral("SERVER")), row.verdict,
                        row.detail, row.source);
    }
    QCOMPARE(got, results);
    if (arguments.contains(u"--dump"))
        QCOMPARE(run.out, server + "/ok site/a.md:1:6\nsite/sub/b.md site\n");
    QCOMPARE(m_server->requestCount("/x"), 0);
}

void TstKorvelCheck::dumpChecksNothing_data()
{
    // Runs with these arguments, one after another; their listings together
    // are the listing of one run.
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<bool>("toFile");
    QTest::newRow("standard output") << QList<QStringList>{{}} << false;
    QTest::newRow("report file") << QList<QStringList>{{}} << true;
    QTest::newRow("two shards") << QList<QStringList>{{"--shard", "1/2"}, {"--shard", "2/2"}} << false;
    QTest::newRow("three shards to files")
        << QList<QStringList>{{"--shard", "1/3"}, {"--shard", "2/3"}, {"--shard", "3/3"}} << true;
}

void TstKorvelCheck::dumpChecksNothing()
{
    QFETCH(QList<QStringList>, runs);
    QFETCH(bool, toFile);

    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    QVERIFY(writeSite(root));
    QStringList lines;
    for (const QStringList &extra : runs) {
        QStringList arguments{"--dump", "site/docs", "https://site.test/x"};
        arguments += extra;
        const QString listing = root + "/listing.txt";
        QFile::remove(listing);
        if (toFile)
            arguments += {"--output", listing};
        const Run run = runProgram(arguments, {}, root);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QByteArray text = run.out;
        if (toFile) {
            QCOMPARE(run.out, QByteArray());
            QFile written(listing);
            QVERIFY(written.open(QIODevice::ReadOnly));
            text = written.readAll();
        }
        QVERIFY(text.isEmpty() || text.endsWith('\n'));
        if (!text.isEmpty())
            lines += QString::fromUtf8(text.chopped(1)).split(u'\n');
    }
    const QString site = QUrl::fromLocalFile(root + "/site/").toString();
    QStringList expected{site + "index.html#intro site/docs/guide.md:5:12", "#nowhere site/docs/guide.md:5:40",
                         "#getting-started site/docs/guide.md:6:9", site + "index.html#intro site/docs/index.html:1:28",
                         site + "gone.html site/docs/index.html:1:65", "https://site.test/x argument"};
    if (runs.size() > 1) {
        // Each link is listed by exactly one shard: the one that checks it.
        lines.sort();
        expected.sort();
    }
    QCOMPARE(lines, expected);
    QVERIFY(m_server->requests().isEmpty());
}

namespace {

// A folder of pages whose faults the text report gathers:
//   site/index.html   a missing file, a fragment missing from a page that is there
//   site/ok.html      fine
//   site/pNN.html     30 pages linking to two fragments of one missing page
bool writeRepeatedFaults(const QString &root)
{
    bool written = writeTestFile(root + "/site/index.html",
                                 "<a href=\"missing.html\">m</a>\n<a href=\"ok.html\">ok</a>\n<a href=\"ok.html#nope\">x</a>\n")
                && writeTestFile(root + "/site/ok.html", "<p id=\"here\">ok</p>\n");
    for (int i = 1; i <= 30; ++i) {
        const QByteArray name = QByteArray::number(i).rightJustified(2, '0');
        written = written
               && writeTestFile(root + "/site/p" + name + ".html",
                                "<p>" + name + "</p>\n<a href=\"gone.html#" + (i % 2 ? "a" : "b") + "\">g</a>\n");
    }
    return written;
}

} // namespace

void TstKorvelCheck::textReport_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("report"); // {site} for the folder's file: URL

    const QString byPage = QStringLiteral(
        "site/index.html\n"
        "  1:10 missing.html -> {site}missing.html (no such file)\n"
        "  3:10 ok.html#nope -> {site}ok.html#nope (fragment #nope not found)\n"
        "\n"
        "{site}gone.html (no such file), on 30 pages\n");
    QTest::newRow("by page; a fault on many pages once, its first places")
        << QStringList() << byPage + "  site/p01.html:2:10 gone.html#a\n  site/p03.html:2:10 gone.html#a\n"
                                     "  site/p05.html:2:10 gone.html#a\n  and 27 more places (--all-places lists them)\n";
    QTest::newRow("--broken-only: each broken link once")
        << QStringList{"--broken-only"}
        << byPage + "  site/p01.html:2:10 gone.html#a\n  site/p03.html:2:10 gone.html#a\n"
                    "  site/p05.html:2:10 gone.html#a\n  and 27 more places (--all-places lists them)\n";
    QString every;
    for (int i = 1; i <= 30; i += 2)
        every += QStringLiteral("  site/p%1.html:2:10 gone.html#a\n").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 2; i <= 30; i += 2)
        every += QStringLiteral("  site/p%1.html:2:10 gone.html#b\n").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("--all-places") << QStringList{"--all-places"} << byPage + every;
}

void TstKorvelCheck::textReport()
{
    QFETCH(QStringList, options);
    QFETCH(QString, report);

    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    QVERIFY(writeRepeatedFaults(root));
    const Run run = runProgram(options + QStringList{"--check-fragments", "site"}, {}, root);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.out), report.replace(QStringLiteral("{site}"), QUrl::fromLocalFile(root + "/site/").toString()));
    // The summary counts URLs: the two fragments of the missing page are two.
    static const QRegularExpression summary(QStringLiteral(
        "^error: 4 broken URLs: no such file \u00d73, fragment not found \u00d71\n"
        "5 URLs in [0-9]+\\.[0-9]{2} s: 1 ok, 4 broken, 0 skipped\n$"));
    QVERIFY2(summary.match(QString::fromUtf8(run.err)).hasMatch(), run.err.constData());

    // --verbose: a line for every URL as its result comes, then the same list.
    const Run verbose = runProgram(options + QStringList{"--check-fragments", "--verbose", "site"}, {}, root);
    const QList<QByteArray> lines = verbose.out.split('\n');
    const qsizetype urls = options.contains(u"--broken-only") ? 4 : 5;
    for (qsizetype i = 0; i < urls; ++i)
        QVERIFY2(lines.at(i).startsWith("ok ") || lines.at(i).startsWith("broken "), lines.at(i).constData());
    QCOMPARE(lines.at(urls), QByteArray());
    QCOMPARE(QString::fromUtf8(verbose.out.sliced(lines.first(urls + 1).join('\n').size() + 1)), report);
    QVERIFY2(summary.match(QString::fromUtf8(verbose.err)).hasMatch(), verbose.err.constData());
}

void TstKorvelCheck::colour_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("noColor"); // NO_COLOR's value, if set
    QTest::addColumn<bool>("colour");

    QTest::newRow("a pipe: none") << QStringList() << QByteArray() << false;
    QTest::newRow("a pipe, NO_COLOR") << QStringList() << QByteArray("1") << false;
    QTest::newRow("--color always") << QStringList{"--color", "always"} << QByteArray() << true;
    QTest::newRow("--color always goes before NO_COLOR") << QStringList{"--color=always"} << QByteArray("1") << true;
    QTest::newRow("--color never") << QStringList{"--color", "never"} << QByteArray() << false;
    QTest::newRow("--color auto") << QStringList{"--color", "auto"} << QByteArray() << false;
}

void TstKorvelCheck::colour()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, noColor);
    QFETCH(bool, colour);

    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    QVERIFY(writeRepeatedFaults(root));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("NO_COLOR"));
    if (!noColor.isEmpty())
        environment.insert(QStringLiteral("NO_COLOR"), QString::fromLatin1(noColor));
    const Run run = runProgram(options + QStringList{"--verbose", "site"}, {}, root, environment);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out.contains("\x1b["), colour);
    QCOMPARE(run.err.contains("\x1b["), colour);
    if (colour) {
        QVERIFY2(run.out.contains("\x1b[31mbroken\x1b[0m ") && run.out.contains("\x1b[32mok\x1b[0m "), run.out.constData());
        QVERIFY2(run.out.contains("\x1b[1msite/index.html\x1b[0m\n"), run.out.constData());
        QVERIFY2(run.err.startsWith("\x1b[1;31merror:\x1b[0m "), run.err.constData());
    }
    // The same words either way.
    static const QRegularExpression sgr(QStringLiteral("\x1b\\[[0-9;]*m"));
    const Run plain = runProgram(QStringList{"--color", "never", "--verbose", "site"}, {}, root, environment);
    QCOMPARE(QString::fromUtf8(run.out).remove(sgr).count(u'\n'), QString::fromUtf8(plain.out).count(u'\n'));
}

void TstKorvelCheck::summaryWords_data()
{
    QTest::addColumn<QStringList>("paths"); // of the server's URLs
    QTest::addColumn<QString>("summary");   // standard error, TIME for the seconds

    QTest::newRow("1 URL") << QStringList{"/ok"} << "1 URL in TIME s: 1 ok, 0 broken, 0 skipped\n";
    QTest::newRow("2 URLs") << QStringList{"/ok", "/other"} << "2 URLs in TIME s: 2 ok, 0 broken, 0 skipped\n";
    QTest::newRow("1 broken URL")
        << QStringList{"/missing"} << "error: 1 broken URL: 404 \u00d71\n1 URL in TIME s: 0 ok, 1 broken, 0 skipped\n";
    QTest::newRow("2 broken URLs on 1 host")
        << QStringList{"/missing", "/missing2", "/ok"}
        << "error: 2 broken URLs: 404 \u00d72 on 1 host\n3 URLs in TIME s: 1 ok, 2 broken, 0 skipped\n";
}

void TstKorvelCheck::summaryWords()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, summary);
    QStringList urls;
    for (const QString &path : paths)
        urls += QString::fromLatin1(m_server->url(path.toLatin1()));
    const Run run = runProgram(urls);
    static const QRegularExpression time(QStringLiteral(" in [0-9]+\\.[0-9]{2} s: "));
    QCOMPARE(QString::fromUtf8(run.err).replace(time, QStringLiteral(" in TIME s: ")), summary);
}

// Answers that say a robot was kept out are blocked, not broken: counted
// apart, with their reason, failing the run only with --fail-on blocked.
// A host's table lists its own; the table of the host that gave the final
// answer is the one that counts.
void TstKorvelCheck::botWalls_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("config"); // a configuration file, if any
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("exitCode");

    const QStringList none;
    const QStringList fast{QStringLiteral("--retries"), QStringLiteral("1"), QStringLiteral("--retry-wait"),
                           QStringLiteral("0")};
    const QStringList failOnBlocked{QStringLiteral("--fail-on"), QStringLiteral("blocked")};
    QTest::newRow("LinkedIn's 999") << QByteArray("/wall999") << none << QByteArray() << "blocked"
                                    << "999: the site refuses robots" << 0;
    QTest::newRow("Cloudflare's challenge")
        << QByteArray("/challenge") << none << QByteArray() << "blocked"
        << "Cloudflare challenge: a 403 with cf-mitigated: challenge" << 0;
    QTest::newRow("a 403 without a challenge is broken")
        << QByteArray("/forbidden") << none << QByteArray() << "broken" << "" << 1;
    QTest::newRow("a 429 still there after the retries")
        << QByteArray("/limited") << fast << QByteArray() << "blocked" << "still 429 after 1 retries" << 0;
    QTest::newRow("--fail-on blocked fails the run")
        << QByteArray("/wall999") << failOnBlocked << QByteArray() << "blocked" << "999: the site refuses robots" << 1;
    QTest::newRow("fail-on from the configuration file")
        << QByteArray("/wall999") << none << QByteArray("fail-on = [\"blocked\"]\n") << "blocked"
        << "999: the site refuses robots" << 1;
    QTest::newRow("--fail-on blocked leaves a fine run fine")
        << QByteArray("/ok") << failOnBlocked << QByteArray() << "ok" << "" << 0;
    QTest::newRow("an accepted code is fine, never blocked")
        << QByteArray("/wall999") << QStringList{QStringLiteral("--accept"), QStringLiteral("200..299,999")}
        << QByteArray() << "ok" << "" << 0;
    QTest::newRow("a status the host's table lists")
        << QByteArray("/forbidden") << none << QByteArray("[hosts.\"127.0.0.2\"]\nblocked = [403]\n") << "blocked"
        << "403: blocked, as the host's table says" << 0;
    QTest::newRow("another host's table has no say")
        << QByteArray("/forbidden") << none << QByteArray("[hosts.\"127.0.0.9\"]\nblocked = [403]\n") << "broken" << ""
        << 1;
    QTest::newRow("the table of the host that gave the final answer")
        << QByteArray("/to-other") << none << QByteArray("[hosts.\"127.0.0.4\"]\nblocked = [403]\n") << "blocked"
        << "403: blocked, as the host's table says" << 0;
    QTest::newRow("not the table of the link's host")
        << QByteArray("/to-other") << none << QByteArray("[hosts.\"127.0.0.2\"]\nblocked = [403]\n") << "broken" << ""
        << 1;
}

void TstKorvelCheck::botWalls()
{
    QFETCH(QByteArray, path);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, config);
    QFETCH(QString, verdict);
    QFETCH(QString, detail);
    QFETCH(int, exitCode);

    // Another host, which answers 403 to all; the test server sends
    // /to-other there.
    LoopbackServer other;
    QVERIFY(other.start(QHostAddress(QStringLiteral("127.0.0.4"))));
    other.setHandler([](const Request &) { return Reply{LoopbackServer::answer(403)}; });
    const QByteArray away = other.url("/forbidden");
    m_server->setHandler([away](const Request &request) {
        if (request.path == "/to-other")
            return Reply{LoopbackServer::answer(302, "Location: " + away + "\r\n")};
        return siteAnswer(request);
    });

    QTemporaryDir dir;
    QStringList arguments{QStringLiteral("--format"), QStringLiteral("json")};
    arguments += options;
    if (!config.isEmpty()) {
        const QString file = dir.filePath(QStringLiteral("korvel-check.toml"));
        QVERIFY(writeTestFile(file, config));
        arguments += {QStringLiteral("--config"), file};
    }
    arguments += QString::fromLatin1(m_server->url(path));
    const Run run = runProgram(arguments);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QJsonObject summary;
    const QList<Row> rows = rowsOfJson(run.out, &summary);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().verdict, verdict);
    QCOMPARE(rows.first().detail, detail);
    // Counted apart from the broken, and only where there are any.
    QCOMPARE(summary.contains(u"blocked"), verdict == u"blocked");
    QCOMPARE(summary.value(u"blocked").toInt(), verdict == u"blocked" ? 1 : 0);
    QCOMPARE(summary.value(u"broken").toInt(), verdict == u"broken" ? 1 : 0);
}

// A blocked link in every format: its verdict where there is one, a warning
// where a CI system has levels, a skipped case in JUnit, a part of its own
// in the reports for people, and the text summary's own line.
void TstKorvelCheck::blockedInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("expected"); // in the report, in order; "err:" on standard error

    const QString url = QStringLiteral("{server}/wall999");
    QTest::newRow("text") << "text"
                          << QStringList{"Blocked, not broken: a wall against robots answered", "command line",
                                         url + " (999: the site refuses robots)",
                                         "err:warning: 1 blocked URL (a wall against robots): 999 \u00d71",
                                         "err:1 ok, 0 broken, 0 skipped, 1 blocked\n"};
    QTest::newRow("json") << "json" << QStringList{"\"verdict\": \"blocked\"", "\"blocked\": 1"};
    QTest::newRow("jsonl") << "jsonl" << QStringList{"\"verdict\":\"blocked\""};
    QTest::newRow("csv") << "csv" << QStringList{url + ",blocked,999,"};
    QTest::newRow("junit") << "junit"
                           << QStringList{"failures=\"0\"", "skipped=\"1\"",
                                          "<skipped message=\"link " + url + ": 999: the site refuses robots\""};
    QTest::newRow("sarif") << "sarif"
                           << QStringList{"\"id\": \"blocked-link\"",
                                          "\"ruleId\": \"blocked-link\", \"ruleIndex\": 1, \"level\": \"warning\""};
    QTest::newRow("github") << "github" << QStringList{"::warning title=blocked link::argument: link " + url};
    QTest::newRow("markdown") << "markdown"
                              << QStringList{", 1 blocked in ", "No broken links.", "**Blocked**", "| 999 other | 999: the site refuses robots |"};
    QTest::newRow("html") << "html"
                          << QStringList{"<li>1 blocked</li>", "<section id=\"blocked\">", "<tr class=\"blocked\">"};
    // Code Quality shows findings on a file's lines only: none here.
    QTest::newRow("codeclimate") << "codeclimate" << QStringList{"[]"};
}

void TstKorvelCheck::blockedInEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(QStringList, expected);

    const QString server = QString::fromLatin1(m_server->url(""));
    const Run run = runProgram({QStringLiteral("--format"), format, server + QStringLiteral("/wall999"),
                                server + QStringLiteral("/ok")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    qsizetype outAt = 0;
    qsizetype errAt = 0;
    for (QString want : std::as_const(expected)) {
        want.replace(QStringLiteral("{server}"), server);
        const bool onErr = want.startsWith(u"err:");
        const QByteArray bytes = (onErr ? want.mid(4) : want).toUtf8();
        qsizetype &at = onErr ? errAt : outAt;
        const QByteArray &in = onErr ? run.err : run.out;
        const qsizetype found = in.indexOf(bytes, at);
        QVERIFY2(found >= 0, (bytes + "\nnot in\n" + in.mid(at)).constData());
        at = found + bytes.size();
    }
}

// --redirects: a permanent redirect (every hop 301 or 308) is a warning with
// its final address in every report; ok counts them, warn lists them, fail
// makes them broken. A 302 or 307, or a chain with one, never warns.
void TstKorvelCheck::redirectPolicy_data()
{
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("text"); // in the text report, "" for no report at all
    QTest::addColumn<QByteArray>("err");  // on its standard error, "" for no word of redirects

    const QByteArray none;
    QTest::newRow("ok: a 301 is counted") << "ok" << QByteArray("/moved") << "ok" << true << 0 << none
                                          << QByteArray("note: 1 permanent redirect: --redirects warn lists them");
    QTest::newRow("ok: a 308 is counted") << "ok" << QByteArray("/moved308") << "ok" << true << 0 << none
                                          << QByteArray("note: 1 permanent redirect");
    QTest::newRow("ok: a 302 never warns") << "ok" << QByteArray("/found") << "ok" << false << 0 << none << none;
    QTest::newRow("warn: a 307 never warns") << "warn" << QByteArray("/temporary") << "ok" << false << 0 << none
                                             << none;
    QTest::newRow("warn: a 301 then a 302 does not")
        << "warn" << QByteArray("/moved-then-found") << "ok" << false << 0 << none << none;
    QTest::newRow("warn: a 301 is listed with its final address")
        << "warn" << QByteArray("/moved") << "ok" << true << 0
        << QByteArray("Permanent redirects: the links should name their final addresses\n\ncommand line\n  "
                      "{server}/moved (permanent redirect to {server}/ok)\n")
        << QByteArray("note: 1 permanent redirect: the report lists them");
    QTest::newRow("fail: a 301 is broken") << "fail" << QByteArray("/moved") << "broken" << true << 1
                                           << QByteArray("{server}/moved (permanent redirect to {server}/ok)")
                                           << QByteArray("error: 1 broken URL: permanent redirect \xc3\x97" "1");
    QTest::newRow("fail: a 302 is fine") << "fail" << QByteArray("/found") << "ok" << false << 0 << none << none;
    QTest::newRow("fail: a 301 to a missing page is broken for that")
        << "fail" << QByteArray("/moved-away") << "broken" << true << 1 << QByteArray("{server}/moved-away (404 ")
        << QByteArray("error: 1 broken URL: 404 \xc3\x97" "1");
    QTest::newRow("warn: a loop of permanent redirects has no address to write")
        << "warn" << QByteArray("/loop-a") << "broken" << false << 1
        << QByteArray("{server}/loop-a (redirect loop back to {server}/loop-a)") << none;
}

void TstKorvelCheck::redirectPolicy()
{
    QFETCH(QString, policy);
    QFETCH(QByteArray, path);
    QFETCH(QString, verdict);
    QFETCH(bool, warned);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, err);

    const QByteArray server = m_server->url("");
    const QString url = QString::fromLatin1(server + path);
    const QStringList policyOption{QStringLiteral("--redirects"), policy};
    const Run json = runProgram(policyOption + QStringList{QStringLiteral("--format"), QStringLiteral("json"), url});
    QVERIFY2(json.exitCode == exitCode, json.err.constData());
    const QJsonObject document = QJsonDocument::fromJson(json.out).object();
    const QJsonObject result = document.value(u"results").toArray().first().toObject();
    QCOMPARE(result.value(u"verdict").toString(), verdict);
    QCOMPARE(result.value(u"warnings").toArray(),
             warned ? QJsonArray{QStringLiteral("permanent redirect")} : QJsonArray());
    QVERIFY(result.value(u"final_url").toString() != url); // the address to write instead
    QCOMPARE(document.value(u"summary").toObject().value(u"permanent_redirects").toInt(), warned ? 1 : 0);

    const Run csv = runProgram(policyOption + QStringList{QStringLiteral("--format"), QStringLiteral("csv"), url});
    QCOMPARE(csv.exitCode, exitCode);
    QVERIFY2(csv.out.endsWith(warned ? ",permanent redirect\r\n" : "argument,\r\n"), csv.out.constData());

    const Run plain = runProgram(policyOption + QStringList{url});
    QCOMPARE(plain.exitCode, exitCode);
    text.replace("{server}", server);
    if (text.isEmpty())
        QCOMPARE(plain.out, QByteArray());
    else
        QVERIFY2(plain.out.contains(text), plain.out.constData());
    if (err.isEmpty())
        QVERIFY2(!plain.err.contains("permanent redirect"), plain.err.constData());
    else
        QVERIFY2(plain.err.contains(err), plain.err.constData());
}

QTEST_GUILESS_MAIN(TstKorvelCheck)
#include "tst_korvelcheck.moc"
