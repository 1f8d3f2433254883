// ReportWriter in every format over a fixed list of results (fine, broken,
// skipped, redirected, found in several places, and text that needs
// escaping in every format), written to a real file through OutputFile and
// read back by a reader of each format's own: QJsonDocument, an RFC 4180
// reader, QXmlStreamReader, cmark-gfm as GitHub reads Markdown, and the
// HTML tokenizer for the page.
#include "report/reportwriter.h"

#include "core/outputfile.h"
#include "html/htmlemitter.h"
#include "html/htmltokenizer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace {

// A file's name and a URL with what every format must escape: commas,
// quotes, a line break, markup, an entity written out, a table's bar,
// backticks and letters beyond ASCII. Other fields hold one of them alone,
// ASCII or not.
const QString HostileFile = QStringLiteral("dir/we,ird \"name\"\n<evil>&amp;|`ü`.md");
const QString HostileUrl = QStringLiteral("http://127.0.0.2/ünï/<evil>&amp;?a=1,2&b=\"3\"|`x`");
const QString HostilePage = QStringLiteral("https://site.test/p%3Cevil%3E.html");

CheckResult result(int index, CheckResult::Verdict verdict, int status, const QString &category, const QString &url,
                   const QString &finalUrl, qint64 timeMs, const QString &detail, const QList<LinkSource> &sources)
{
    CheckResult made;
    made.index = index;
    made.verdict = verdict;
    made.status = status;
    made.category = category;
    made.url = url;
    made.finalUrl = finalUrl;
    made.timeMs = timeMs;
    made.detail = detail;
    made.sources = sources;
    made.source = sources.first().text();
    return made;
}

QList<CheckResult> fixture()
{
    using V = CheckResult::Verdict;
    const QString ok = QStringLiteral("http://127.0.0.2/ok");
    return {
        result(0, V::Ok, 200, "OK", ok, ok, 12, {}, {{"argument"}}),
        result(1, V::Broken, 0, "other", "http://127.0.0.3:9/down", "http://127.0.0.3:9/down", 3,
               "Failed to connect to 127.0.0.3 port 9: Connection refused", {{"lists/\"quoted\".txt", 2}}),
        result(2, V::Skipped, 0, {}, "mailto:a@b.test", {}, 0, "not a web link: mailto:", {{"page\n.html", 3, 10}}),
        result(3, V::Ok, 200, "OK", "http://127.0.0.2/moved", ok, 40, {}, {{"päge\n.html", 4, 10}, {HostilePage, 1, 5}}),
        result(4, V::Broken, 404, "not found", "http://127.0.0.2/missing,1", "http://127.0.0.2/missing,1", 7, {},
               {{"docs/a.md", 1, 1}, {"docs/b.md", 2, 3}, {"argument"}}),
        result(5, V::Broken, 404, "not found", HostileUrl, HostileUrl, 1, "fragment #a,\"b\" not found",
               {{HostileFile, 7, 3}, {HostilePage, 2, 4}}),
    };
}

// The results a writer lists: all, or the broken ones with --broken-only.
QList<CheckResult> listed(const QList<CheckResult> &results, bool brokenOnly)
{
    QList<CheckResult> kept;
    for (const CheckResult &each : results) {
        if (!brokenOnly || each.verdict == CheckResult::Verdict::Broken)
            kept += each;
    }
    return kept;
}

QList<CheckResult> brokenOf(const QList<CheckResult> &results)
{
    return listed(results, true);
}

// Where a place is grouped in the reports for people, and its place there.
QString groupOf(const LinkSource &source)
{
    return source.name == u"argument" ? QStringLiteral("command line") : source.name;
}

QString lineAndColumn(const LinkSource &source)
{
    if (source.line <= 0)
        return {};
    return source.column > 0 ? QStringLiteral("%1:%2").arg(source.line).arg(source.column) : QString::number(source.line);
}

// RFC 4180 records: fields split at commas; a quoted field may hold commas,
// doubled quotes and line breaks; a record ends with CR LF. Anything else
// (a bare quote inside a field, a record not ended) is an error.
QList<QStringList> readCsv(const QByteArray &bytes, QString *error)
{
    QList<QStringList> records;
    QStringList record;
    QByteArray field;
    enum { FieldStart, Plain, Quoted, QuoteInQuoted } state = FieldStart;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (state == Quoted) {
            if (c == '"')
                state = QuoteInQuoted;
            else
                field += c;
            continue;
        }
        if (state == QuoteInQuoted && c == '"') {
            field += '"';
            state = Quoted;
            continue;
        }
        if (c == ',' || c == '\r') {
            if (c == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n')) {
                *error = QStringLiteral("a CR without LF at byte %1").arg(i);
                return {};
            }
            record += QString::fromUtf8(field);
            field.clear();
            state = FieldStart;
            if (c == '\r') {
                records += record;
                record.clear();
                ++i;
            }
        } else if (c == '"' && state == FieldStart) {
            state = Quoted;
        } else if (c == '"' || state == QuoteInQuoted || c == '\n') {
            *error = QStringLiteral("a stray byte 0x%1 at %2").arg(uchar(c), 2, 16, QLatin1Char('0')).arg(i);
            return {};
        } else {
            field += c;
            state = Plain;
        }
    }
    if (!record.isEmpty() || !field.isEmpty() || state != FieldStart)
        *error = QStringLiteral("the last record does not end with CR LF");
    return records;
}

// The fields of json's results.
void compareJsonResult(const QJsonObject &got, const CheckResult &expected)
{
    QCOMPARE(got.value(u"url").toString(), expected.url);
    QCOMPARE(got.value(u"verdict").toString(), verdictName(expected.verdict));
    QCOMPARE(got.value(u"status").toInt(-1), expected.status);
    QCOMPARE(got.value(u"category").toString(), expected.category);
    QCOMPARE(got.value(u"final_url").toString(), expected.finalUrl);
    QCOMPARE(got.value(u"time_ms").toInteger(-1), expected.timeMs);
    QCOMPARE(got.value(u"detail").toString(), expected.detail);
    QCOMPARE(got.value(u"source").toString(), expected.source);
    QJsonArray sources;
    for (const LinkSource &place : expected.sources) {
        QJsonObject each{{"source", place.name}};
        if (place.line > 0)
            each.insert(QStringLiteral("line"), place.line);
        if (place.column > 0)
            each.insert(QStringLiteral("column"), place.column);
        sources.append(each);
    }
    QCOMPARE(got.value(u"sources").toArray(), sources);
}

// The text of a Markdown node and everything inside it, and the types of
// what is inside it.
QString nodeText(cmark_node *node, QSet<QString> *types = nullptr)
{
    QString text;
    cmark_iter *iter = cmark_iter_new(node);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        cmark_node *current = cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER)
            continue;
        if (types && current != node)
            types->insert(QString::fromLatin1(cmark_node_get_type_string(current)));
        if (cmark_node_get_type(current) == CMARK_NODE_TEXT || cmark_node_get_type(current) == CMARK_NODE_CODE)
            text += QString::fromUtf8(cmark_node_get_literal(current));
    }
    cmark_iter_free(iter);
    return text;
}

// What the HTML report holds as a browser's tokenizer reads it: every tag's
// name, the headings' text, each table row's cells (only rows of cells) and
// every link with its text. Character references are decoded.
class HtmlReading : public HtmlEmitter
{
public:
    struct Link
    {
        QString href;
        QString text;
    };
    struct Row
    {
        QString cssClass;
        QStringList cells;
        QList<Link> links;
    };

    QSet<QString> tags;
    QStringList headings; // h2
    QList<Row> rows;
    QList<Link> links;
    QString title;

    bool wantsText() const override { return true; }

    void characters(std::string_view text, std::size_t) override
    {
        const QString piece = QString::fromUtf8(text.data(), qsizetype(text.size()));
        if (m_inCell)
            rows.last().cells.last() += piece;
        if (m_inLink)
            links.last().text += piece;
        if (m_inHeading)
            headings.last() += piece;
        if (m_inTitle)
            title += piece;
    }

    void startTag(const HtmlTag &tag) override
    {
        const QString name = QString::fromUtf8(tag.name.data(), qsizetype(tag.name.size()));
        tags.insert(name);
        if (name == u"tr") {
            const HtmlAttribute *css = tag.attribute("class");
            m_rowClass = css ? QString::fromUtf8(css->value.data(), qsizetype(css->value.size())) : QString();
            m_rowListed = false;
        } else if (name == u"td") {
            if (!m_rowListed)
                rows += Row{m_rowClass, {}, {}}; // a row is listed once it has a cell
            m_rowListed = true;
            rows.last().cells += QString();
            m_inCell = true;
        } else if (name == u"a") {
            const HtmlAttribute *href = tag.attribute("href");
            links += Link{href ? QString::fromUtf8(href->value.data(), qsizetype(href->value.size())) : QString(), {}};
            m_inLink = true;
        } else if (name == u"h2") {
            headings += QString();
            m_inHeading = true;
        } else if (name == u"title") {
            m_inTitle = true;
        }
    }

    void endTag(const HtmlTag &tag) override
    {
        const std::string_view name = tag.name;
        if (name == "td")
            m_inCell = false;
        else if (name == "a" && m_inLink) {
            m_inLink = false;
            if (m_inCell)
                rows.last().links += links.last();
        } else if (name == "h2")
            m_inHeading = false;
        else if (name == "title")
            m_inTitle = false;
    }

private:
    QString m_rowClass;
    bool m_rowListed = false;
    bool m_inCell = false;
    bool m_inLink = false;
    bool m_inHeading = false;
    bool m_inTitle = false;
};

// Only these may become links in the page: a hostile page's javascript: or
// data: link stays text.
bool linkable(const QString &url)
{
    return url.startsWith(u"http://") || url.startsWith(u"https://") || url.startsWith(u"file:///");
}

} // namespace

class TstReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formats_data();
    void formats();
    void needsOf_data();
    void needsOf();

private:
    void checkJson(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkJsonl(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkCsv(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkJunit(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkSarif(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkMarkdown(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkHtml(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkText(const QByteArray &bytes, const QList<CheckResult> &shown, bool verbose);

    RunSummary m_summary; // of the results written, whatever is listed
};

void TstReportWriter::initTestCase()
{
    cmark_gfm_core_extensions_ensure_registered();
}

void TstReportWriter::formats_data()
{
    QTest::addColumn<ReportFormat>("format");
    QTest::addColumn<bool>("brokenOnly");
    QTest::addColumn<bool>("empty"); // no result at all
    QTest::addColumn<bool>("verbose");

    const std::pair<const char *, ReportFormat> formats[] = {
        {"text", ReportFormat::Text},         {"json", ReportFormat::Json},   {"jsonl", ReportFormat::Jsonl},
        {"csv", ReportFormat::Csv},           {"junit", ReportFormat::Junit}, {"sarif", ReportFormat::Sarif},
        {"markdown", ReportFormat::Markdown}, {"html", ReportFormat::Html},
    };
    for (const auto &[name, format] : formats) {
        QTest::addRow("%s", name) << format << false << false << false;
        QTest::addRow("%s, broken only", name) << format << true << false << false;
        QTest::addRow("%s, no results", name) << format << false << true << false;
    }
    QTest::newRow("text, verbose") << ReportFormat::Text << false << false << true;
    QTest::newRow("text, verbose, broken only") << ReportFormat::Text << true << false << true;
    QTest::newRow("text, verbose, no results") << ReportFormat::Text << false << true << true;
}

void TstReportWriter::formats()
{
    QFETCH(ReportFormat, format);
    QFETCH(bool, brokenOnly);
    QFETCH(bool, empty);
    QFETCH(bool, verbose);

    const QList<CheckResult> results = empty ? QList<CheckResult>() : fixture();
    m_summary = {};
    for (const CheckResult &each : results)
        m_summary.count(each);
    m_summary.seconds = 1.5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report"));
    OutputFile out(path);
    QVERIFY2(out.open(), qPrintable(out.reason()));
    ReportWriter writer(format, {.out = &out, .brokenOnly = brokenOnly, .toolVersion = QStringLiteral("9.8.7"),
                                 .verbose = verbose});
    for (const CheckResult &each : results)
        writer.add(each);
    writer.finish(1.5);
    QVERIFY2(out.commit(), qPrintable(out.reason()));
    // Everything is counted, whatever is listed.
    QCOMPARE(writer.summary().total, m_summary.total);
    QCOMPARE(writer.summary().ok, m_summary.ok);
    QCOMPARE(writer.summary().broken, m_summary.broken);
    QCOMPARE(writer.summary().skipped, m_summary.skipped);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QList<CheckResult> shown = listed(results, brokenOnly);
    switch (format) {
    case ReportFormat::Text: checkText(bytes, shown, verbose); break;
    case ReportFormat::Json: checkJson(bytes, shown); break;
    case ReportFormat::Jsonl: checkJsonl(bytes, shown); break;
    case ReportFormat::Csv: checkCsv(bytes, shown); break;
    case ReportFormat::Junit: checkJunit(bytes, shown); break;
    case ReportFormat::Sarif: checkSarif(bytes, shown); break;
    case ReportFormat::Markdown: checkMarkdown(bytes, shown); break;
    case ReportFormat::Html: checkHtml(bytes, shown); break;
    }
}

void TstReportWriter::checkText(const QByteArray &bytes, const QList<CheckResult> &shown, bool verbose)
{
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    QCOMPARE(lines.takeLast(), QString()); // every line ends with its break
    // With --verbose, a line per listed result first, as it came; else none.
    if (verbose) {
        QVERIFY(lines.size() >= shown.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const CheckResult &each = shown.at(i);
            const QString &line = lines.at(i);
            QVERIFY2(line.startsWith(verdictName(each.verdict) + u' '), qPrintable(line));
            QString end = each.url;
            if (!each.finalUrl.isEmpty() && each.finalUrl != each.url)
                end += QStringLiteral(" -> ") + each.finalUrl;
            if (!each.detail.isEmpty())
                end += QStringLiteral(" (") + each.detail + u')';
            QVERIFY2(line.endsWith(u' ' + end), qPrintable(line));
        }
        lines = lines.mid(shown.size());
        if (!lines.isEmpty())
            QCOMPARE(lines.takeFirst(), QString()); // a blank line before the broken ones
    } else {
        QVERIFY(!bytes.contains("http://127.0.0.2/ok"));
        QVERIFY(!bytes.contains("mailto:"));
    }
    // Then every place of every broken URL under its page, in line order,
    // as "PAGE | LINE:COLUMN URL (why)"; a line break in a name shows as \n.
    // The summary is not the report's.
    QStringList got;
    QString heading;
    for (const QString &line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        if (!line.startsWith(u' '))
            heading = line;
        else
            got += heading + QStringLiteral(" | ") + line.simplified();
    }
    QStringList groups;
    QList<QList<std::pair<LinkSource, const CheckResult *>>> places;
    const QList<CheckResult> broken = brokenOf(shown);
    for (const CheckResult &each : broken) {
        for (const LinkSource &place : each.sources) {
            qsizetype at = groups.indexOf(groupOf(place));
            if (at < 0) {
                at = groups.size();
                groups += groupOf(place);
                places.append(QList<std::pair<LinkSource, const CheckResult *>>());
            }
            places[at].append({place, &each});
        }
    }
    QStringList expected;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        std::stable_sort(places[i].begin(), places[i].end(), [](const auto &a, const auto &b) {
            return std::pair(a.first.line, a.first.column) < std::pair(b.first.line, b.first.column);
        });
        for (const auto &[place, each] : std::as_const(places.at(i))) {
            const QString why = !each->detail.isEmpty() ? each->detail
                                                        : QStringLiteral("%1 %2").arg(each->status).arg(each->category);
            QString item = lineAndColumn(place);
            if (!item.isEmpty())
                item += u' ';
            item += each->url + QStringLiteral(" (") + why + u')';
            expected += QString(groups.at(i)).replace(u'\n', QStringLiteral("\\n")) + QStringLiteral(" | ") + item;
        }
    }
    QCOMPARE(got, expected);
}

void TstReportWriter::checkJson(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonArray list = document.object().value(u"results").toArray();
    QCOMPARE(list.size(), shown.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        compareJsonResult(list.at(i).toObject(), shown.at(i));
    const QJsonObject summary = document.object().value(u"summary").toObject();
    QCOMPARE(summary.value(u"total").toInt(-1), m_summary.total);
    QCOMPARE(summary.value(u"ok").toInt(-1), m_summary.ok);
    QCOMPARE(summary.value(u"broken").toInt(-1), m_summary.broken);
    QCOMPARE(summary.value(QLatin1StringView("skipped")).toInt(-1), m_summary.skipped);
    QCOMPARE(summary.value(u"seconds").toDouble(), 1.5);
    // The one document QJsonDocument makes of it, byte for byte.
    QCOMPARE(bytes, document.toJson(QJsonDocument::Indented));
}

void TstReportWriter::checkJsonl(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray()); // every line ends with its break
    QCOMPARE(lines.size(), shown.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY2(lines.at(i).startsWith("{\"index\":"), lines.at(i).constData());
        QJsonParseError error;
        const QJsonDocument line = QJsonDocument::fromJson(lines.at(i), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QCOMPARE(line.object().value(u"index").toInt(-1), shown.at(i).index);
        compareJsonResult(line.object(), shown.at(i));
        QVERIFY(!line.object().contains(u"summary"));
    }
}

void TstReportWriter::checkCsv(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    QString error;
    QList<QStringList> records = readCsv(bytes, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!records.isEmpty());
    QCOMPARE(records.takeFirst(),
             (QStringList{"url", "verdict", "status", "category", "final_url", "time_ms", "detail", "source"}));
    QCOMPARE(records.size(), shown.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const CheckResult &each = shown.at(i);
        QCOMPARE(records.at(i), (QStringList{each.url, verdictName(each.verdict), QString::number(each.status),
                                             each.category, each.finalUrl, QString::number(each.timeMs), each.detail,
                                             each.source}));
    }
}

void TstReportWriter::checkJunit(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    struct Case
    {
        QString name, classname, time, outcome, message, text;
    };
    QList<Case> cases;
    QXmlStreamAttributes suite;
    int suites = 0;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"testsuite") {
            suite = attributes;
            ++suites;
        } else if (xml.name() == u"testcase") {
            cases += Case{attributes.value(QLatin1StringView("name")).toString(), attributes.value(QLatin1StringView("classname")).toString(),
                          attributes.value(QLatin1StringView("time")).toString(), QStringLiteral("ok"), {}, {}};
        } else if (xml.name() == u"failure" || xml.name() == u"skipped") {
            QVERIFY(!cases.isEmpty());
            cases.last().outcome = xml.name() == u"failure" ? QStringLiteral("broken") : QStringLiteral("skipped");
            cases.last().message = attributes.value(QLatin1StringView("message")).toString();
            if (xml.name() == u"failure")
                QCOMPARE(attributes.value(QLatin1StringView("type")).toString(), QStringLiteral("broken"));
            cases.last().text = xml.readElementText();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(suites, 1);
    QCOMPARE(suite.value(QLatin1StringView("name")).toString(), QStringLiteral("korvel-check"));
    QCOMPARE(suite.value(QLatin1StringView("tests")).toString(), QString::number(m_summary.total));
    QCOMPARE(suite.value(QLatin1StringView("failures")).toString(), QString::number(m_summary.broken));
    QCOMPARE(suite.value(QLatin1StringView("errors")).toString(), QStringLiteral("0"));
    QCOMPARE(suite.value(QLatin1StringView("skipped")).toString(), QString::number(m_summary.skipped));
    QCOMPARE(suite.value(QLatin1StringView("time")).toString(), QStringLiteral("1.500"));
    QCOMPARE(cases.size(), shown.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const CheckResult &each = shown.at(i);
        const Case &got = cases.at(i);
        QCOMPARE(got.name, each.url);
        QCOMPARE(got.classname, each.source);
        QCOMPARE(got.time, QString::number(each.timeMs / 1000.0, 'f', 3));
        QCOMPARE(got.outcome, verdictName(each.verdict));
        // A broken URL's message: its status and category when it was
        // answered, then why; else why.
        QString message = each.detail;
        if (each.verdict == CheckResult::Verdict::Broken && each.status > 0)
            message = QStringLiteral("%1 %2").arg(each.status).arg(each.category)
                    + (each.detail.isEmpty() ? QString() : QStringLiteral(": ") + each.detail);
        if (each.verdict != CheckResult::Verdict::Ok)
            QCOMPARE(got.message, message);
        if (each.verdict == CheckResult::Verdict::Broken)
            QVERIFY2(got.text.startsWith(u"broken ") && got.text.contains(each.url), qPrintable(got.text));
    }
}

void TstReportWriter::checkSarif(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(document.object().value(u"version").toString(), QStringLiteral("2.1.0"));
    const QJsonArray runs = document.object().value(u"runs").toArray();
    QCOMPARE(runs.size(), 1);
    const QJsonObject run = runs.first().toObject();
    const QJsonObject driver = run.value(u"tool").toObject().value(u"driver").toObject();
    QCOMPARE(driver.value(u"name").toString(), QStringLiteral("korvel-check"));
    QCOMPARE(driver.value(u"version").toString(), QStringLiteral("9.8.7"));
    QCOMPARE(driver.value(u"rules").toArray().first().toObject().value(u"id").toString(), QStringLiteral("broken-link"));

    // A result for each broken URL, located at each file or page it is on.
    const QList<CheckResult> broken = brokenOf(shown);
    const QJsonArray results = run.value(u"results").toArray();
    QCOMPARE(results.size(), broken.size());
    for (qsizetype i = 0; i < results.size(); ++i) {
        const CheckResult &each = broken.at(i);
        const QJsonObject got = results.at(i).toObject();
        QCOMPARE(got.value(u"ruleId").toString(), QStringLiteral("broken-link"));
        QCOMPARE(got.value(u"level").toString(), QStringLiteral("error"));
        const QJsonObject properties = got.value(u"properties").toObject();
        QCOMPARE(properties.value(u"url").toString(), each.url);
        QCOMPARE(properties.value(u"status").toInt(-1), each.status);
        QCOMPARE(properties.value(u"category").toString(), each.category);
        const QString message = got.value(u"message").toObject().value(u"text").toString();
        QVERIFY2(message.startsWith(QStringLiteral("Broken link: ") + each.url), qPrintable(message));
        QVERIFY2(message.endsWith(each.detail), qPrintable(message));
        QStringList located;
        for (const QJsonValue &location : got.value(u"locations").toArray()) {
            const QJsonObject physical = location.toObject().value(u"physicalLocation").toObject();
            const QString uri = physical.value(u"artifactLocation").toObject().value(u"uri").toString();
            // An address as it is; a relative file name percent-encoded.
            QVERIFY2(!uri.contains(u' ') && !uri.contains(u'\n') && !uri.contains(u'<') && !uri.contains(u'"'),
                     qPrintable(uri));
            const QJsonObject region = physical.value(u"region").toObject();
            located += QUrl::fromPercentEncoding(uri.toUtf8()) + QStringLiteral(":%1:%2")
                                                                      .arg(region.value(u"startLine").toInt())
                                                                      .arg(region.value(u"startColumn").toInt());
        }
        QStringList expected;
        for (const LinkSource &place : each.sources) {
            if (place.name == u"argument")
                continue; // no file
            // A web page's address is its own encoding; the check reads it decoded.
            const QString name = place.name.startsWith(u"https://") ? QUrl::fromPercentEncoding(place.name.toUtf8())
                                                                     : place.name;
            expected += name + QStringLiteral(":%1:%2").arg(place.line).arg(place.column);
        }
        QCOMPARE(located, expected);
    }
}

void TstReportWriter::checkMarkdown(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension("table"));
    cmark_parser_feed(parser, bytes.constData(), size_t(bytes.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);

    QString summary;
    QString heading;
    QStringList rows; // "HEADING | LINE | URL | STATUS | DETAIL"
    QSet<QString> cellContent;
    bool anyTable = false;
    for (cmark_node *block = cmark_node_first_child(document); block; block = cmark_node_next(block)) {
        if (summary.isEmpty() && cmark_node_get_type(block) == CMARK_NODE_PARAGRAPH)
            summary = nodeText(block);
        if (cmark_node_get_type(block) == CMARK_NODE_HEADING) {
            QSet<QString> types;
            heading = nodeText(block, &types);
            QCOMPARE(types, QSet<QString>{QStringLiteral("text")});
        }
        if (QLatin1StringView(cmark_node_get_type_string(block)) != u"table")
            continue;
        anyTable = true;
        bool header = true;
        for (cmark_node *row = cmark_node_first_child(block); row; row = cmark_node_next(row)) {
            QStringList cells;
            for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
                cells += nodeText(cell, &cellContent);
            if (header) {
                QCOMPARE(cells, (QStringList{"Line", "URL", "Status", "Detail"}));
                header = false;
                continue;
            }
            rows += heading + QStringLiteral(" | ") + cells.join(QStringLiteral(" | "));
        }
    }
    cmark_node_free(document);

    QCOMPARE(summary, QStringLiteral("korvel-check: %1 URLs, %2 ok, %3 broken, %4 skipped in 1.50 s")
                          .arg(m_summary.total)
                          .arg(m_summary.ok)
                          .arg(m_summary.broken)
                          .arg(m_summary.skipped));
    // Every cell is plain text: nothing in a URL or a name makes a link, code,
    // emphasis or HTML of its own.
    cellContent.remove(QStringLiteral("text"));
    QCOMPARE(cellContent, QSet<QString>());
    // A row for every place of every broken URL, under its source; a line
    // break reads as a blank.
    QStringList expected;
    QStringList groups;
    for (const CheckResult &each : brokenOf(shown)) {
        for (const LinkSource &place : each.sources) {
            if (!groups.contains(groupOf(place)))
                groups += groupOf(place);
        }
    }
    for (const QString &group : groups) {
        for (const CheckResult &each : brokenOf(shown)) {
            for (const LinkSource &place : each.sources) {
                if (groupOf(place) != group)
                    continue;
                const QString status = each.status > 0 ? QStringLiteral("%1 %2").arg(each.status).arg(each.category)
                                                       : QStringLiteral("-");
                expected += QStringList{group, lineAndColumn(place), each.url, status, each.detail}
                                .join(QStringLiteral(" | "))
                                .replace(u'\n', u' ');
            }
        }
    }
    QCOMPARE(rows, expected);
    QCOMPARE(anyTable, !expected.isEmpty());
}

void TstReportWriter::checkHtml(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    HtmlReading page;
    HtmlTokenizer tokenizer(page);
    tokenizer.run(std::string_view(bytes.constData(), std::size_t(bytes.size())));

    // The text from outside made no element of its own.
    QVERIFY(!page.tags.contains(QStringLiteral("evil")));
    QCOMPARE(page.title, QStringLiteral("korvel-check: %1 broken of %2").arg(m_summary.broken).arg(m_summary.total));

    // A row for every place of every URL listed, in the group of its source.
    QStringList groups;
    for (const CheckResult &each : shown) {
        for (const LinkSource &place : each.sources) {
            if (!groups.contains(groupOf(place)))
                groups += groupOf(place);
        }
    }
    QCOMPARE(page.headings.size(), groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i)
        QVERIFY2(page.headings.at(i).startsWith(groups.at(i) + QStringLiteral(" (")), qPrintable(page.headings.at(i)));
    QStringList expected;
    QStringList got;
    for (const QString &group : groups) {
        for (const CheckResult &each : shown) {
            for (const LinkSource &place : each.sources) {
                if (groupOf(place) == group)
                    expected += QStringList{verdictName(each.verdict), lineAndColumn(place), each.url}.join(u' ');
            }
        }
    }
    for (const HtmlReading::Row &row : std::as_const(page.rows)) {
        QCOMPARE(row.cells.size(), 6);
        got += QStringList{row.cssClass, row.cells.at(0), row.cells.at(1)}.join(u' ');
        // A web address is a link whose text is the address.
        const QString &url = row.cells.at(1);
        if (linkable(url)) {
            QVERIFY2(!row.links.isEmpty(), qPrintable(url));
            QCOMPARE(row.links.first().href, url);
            QCOMPARE(row.links.first().text, url);
        } else {
            QVERIFY2(row.links.isEmpty(), qPrintable(url));
        }
    }
    QCOMPARE(got, expected);
    // A redirect shows where it led, as a link.
    for (const HtmlReading::Row &row : std::as_const(page.rows)) {
        if (row.cells.at(1) == u"http://127.0.0.2/moved")
            QCOMPARE(row.cells.at(4), QStringLiteral("→ http://127.0.0.2/ok"));
    }
}

void TstReportWriter::needsOf_data()
{
    QTest::addColumn<ReportFormat>("format");
    QTest::addColumn<bool>("everyPlace");
    QTest::addColumn<bool>("brokenPlaces");
    QTest::addColumn<bool>("completionOrder");

    // Those that list every place of a URL need them all; the text report
    // lists the broken links again by page; JSON Lines writes each result as
    // it comes.
    QTest::newRow("text") << ReportFormat::Text << false << true << false;
    QTest::newRow("json") << ReportFormat::Json << true << false << false;
    QTest::newRow("jsonl") << ReportFormat::Jsonl << true << false << true;
    QTest::newRow("csv: the first place") << ReportFormat::Csv << false << false << false;
    QTest::newRow("junit: the first place") << ReportFormat::Junit << false << false << false;
    QTest::newRow("sarif") << ReportFormat::Sarif << true << false << false;
    QTest::newRow("markdown") << ReportFormat::Markdown << true << false << false;
    QTest::newRow("html") << ReportFormat::Html << true << false << false;
}

void TstReportWriter::needsOf()
{
    QFETCH(ReportFormat, format);
    QFETCH(bool, everyPlace);
    QFETCH(bool, brokenPlaces);
    QFETCH(bool, completionOrder);

    const ResultNeeds needs = ReportWriter::needsOf(format);
    QCOMPARE(needs.everyPlace, everyPlace);
    QCOMPARE(needs.brokenPlaces, brokenPlaces);
    QCOMPARE(needs.completionOrder, completionOrder);
}

QTEST_GUILESS_MAIN(TstReportWriter)
#include "tst_reportwriter.moc"
