// ReportWriter in every format over a fixed list of results (fine, broken,
// skipped, redirected, found in several places, and text that needs
// escaping in every format), written to a real file through OutputFile and
// read back by a reader of each format's own: QJsonDocument, an RFC 4180
// reader, QXmlStreamReader, cmark-gfm as GitHub reads Markdown, the HTML
// tokenizer for the page, the SARIF 2.1.0 schema, the workflow commands'
// grammar and GitLab's fields of a Code Quality report. The formats for CI
// systems are written from a folder of a repository made for the test, as a
// CI job runs in its checkout.
#include "report/reportwriter.h"
#include "report/textsummary.h"

#include "core/outputfile.h"
#include "report/jsonreport.h"
#include "html/htmlemitter.h"
#include "html/htmltokenizer.h"
#include "report/folderpaths.h"
#include "core/repositoryroot.h"
#include "report/resultlocation.h"
#include "sarifcheck.h"
#include "testfiles.h"
#include "workflowcommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

Q_DECLARE_METATYPE(RedirectPolicy)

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

// A Markdown report as GitHub reads it (cmark-gfm with tables): its
// paragraphs' text, each table's body rows as "CELL | CELL | ...", and what
// kinds of node the cells hold.
struct MarkdownReading
{
    QStringList paragraphs;
    QStringList rows;
    QSet<QString> cellContent;
    int tables = 0;
};

MarkdownReading readMarkdown(const QByteArray &bytes)
{
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension("table"));
    cmark_parser_feed(parser, bytes.constData(), size_t(bytes.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    MarkdownReading read;
    for (cmark_node *block = cmark_node_first_child(document); block; block = cmark_node_next(block)) {
        if (cmark_node_get_type(block) == CMARK_NODE_PARAGRAPH)
            read.paragraphs += nodeText(block);
        if (QLatin1StringView(cmark_node_get_type_string(block)) != u"table")
            continue;
        ++read.tables;
        bool header = true;
        for (cmark_node *row = cmark_node_first_child(block); row; row = cmark_node_next(row)) {
            QStringList cells;
            for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
                cells += nodeText(cell, &read.cellContent);
            if (header) {
                if (cells != QStringList{"URL", "Status", "Detail", "Found on"})
                    read.rows += QStringLiteral("a header of ") + cells.join(QStringLiteral(" | "));
                header = false;
                continue;
            }
            read.rows += cells.join(QStringLiteral(" | "));
        }
    }
    cmark_node_free(document);
    read.cellContent.remove(QStringLiteral("text"));
    return read;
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
        bool folded = false; // inside a <details> that is closed: a click away
        int foldedInCell = 0; // closed <details> inside its cells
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
                rows += Row{m_rowClass, {}, {}, m_closedDetails > 0}; // a row is listed once it has a cell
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
        } else if (name == u"details") {
            m_details.append(tag.attribute("open") == nullptr);
            m_closedDetails += m_details.last() ? 1 : 0;
            if (m_inCell && m_details.last())
                ++rows.last().foldedInCell;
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
        else if (name == "details" && !m_details.isEmpty())
            m_closedDetails -= m_details.takeLast() ? 1 : 0;
        else if (name == "li" && m_inCell)
            rows.last().cells.last() += u'\n'; // the places of a cell, one a line
    }

private:
    QString m_rowClass;
    bool m_rowListed = false;
    QList<bool> m_details; // each open <details> element: whether it is closed
    int m_closedDetails = 0;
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


// One place of a broken link as a format for CI systems gives it: the file
// from the repository's root (empty where there is none), its line and
// column (0 where not given), and the message, after its place where there
// is no file.
struct CiPlace
{
    QString path;
    int line = 0;
    int column = 0;
    QString message;

    friend bool operator==(const CiPlace &, const CiPlace &) = default;
};

QString shown(const CiPlace &place)
{
    return QStringLiteral("%1:%2:%3 %4").arg(place.path).arg(place.line).arg(place.column).arg(place.message);
}

QStringList shown(const QList<CiPlace> &places)
{
    QStringList lines;
    for (const CiPlace &place : places)
        lines += shown(place);
    return lines;
}

// Why a result is broken, as the fixture's results read.
QString whyBroken(const CheckResult &result)
{
    return result.detail.isEmpty() ? QStringLiteral("%1 %2").arg(result.status).arg(result.category) : result.detail;
}

// The fixture's broken places as the CI formats must give them, run from the
// folder "sub" of the repository: its names are relative and within it, its
// URLs web addresses shown as they are, and no place has its link as written.
QList<CiPlace> ciPlacesOf(const QList<CheckResult> &results)
{
    QList<CiPlace> places;
    for (const CheckResult &each : results) {
        if (each.verdict != CheckResult::Verdict::Broken)
            continue;
        for (const LinkSource &place : each.sources) {
            const QString message = QStringLiteral("link ") + each.url + QStringLiteral(": ") + whyBroken(each);
            if (place.name == u"argument")
                places += CiPlace{{}, 0, 0, QStringLiteral("argument: ") + message};
            else if (place.name.startsWith(u"https://"))
                places += CiPlace{{}, 0, 0, place.text() + QStringLiteral(": ") + message};
            else
                places += CiPlace{QStringLiteral("sub/") + place.name, place.line, place.column, message};
        }
    }
    return places;
}

// The same places in any order, each once.
void compareAnyOrder(const QList<CiPlace> &got, const QList<CiPlace> &expected)
{
    QStringList a = shown(got);
    QStringList b = shown(expected);
    a.sort();
    b.sort();
    QCOMPARE(a, b);
}

// A SARIF log's results as places, with each one's fingerprint; checks what
// every result must hold.
void readSarif(const QByteArray &bytes, QList<CiPlace> *places, QStringList *fingerprints, QJsonObject *run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonArray runs = document.object().value(u"runs").toArray();
    QCOMPARE(runs.size(), 1);
    *run = runs.first().toObject();
    // The root is named, but not where it is on this machine.
    const QJsonObject root = run->value(u"originalUriBaseIds").toObject().value(u"%SRCROOT%").toObject();
    QVERIFY(!root.value(u"description").toObject().value(u"text").toString().isEmpty());
    QVERIFY(!root.contains(u"uri"));
    for (const QJsonValue &value : run->value(u"results").toArray()) {
        const QJsonObject result = value.toObject();
        QCOMPARE(result.value(u"ruleId").toString(), QStringLiteral("broken-link"));
        QCOMPARE(result.value(u"level").toString(), QStringLiteral("error"));
        const QString fingerprint =
            result.value(u"partialFingerprints").toObject().value(u"korvelBrokenLink/v1").toString();
        QVERIFY2(fingerprint.size() >= 32, qPrintable(fingerprint));
        *fingerprints += fingerprint;
        CiPlace place;
        place.message = result.value(u"message").toObject().value(u"text").toString();
        const QJsonArray locations = result.value(u"locations").toArray();
        QVERIFY(locations.size() <= 1); // one result per place
        if (!locations.isEmpty()) {
            const QJsonObject physical = locations.first().toObject().value(u"physicalLocation").toObject();
            const QJsonObject artifact = physical.value(u"artifactLocation").toObject();
            QCOMPARE(artifact.value(u"uriBaseId").toString(), QStringLiteral("%SRCROOT%"));
            place.path = QUrl::fromPercentEncoding(artifact.value(u"uri").toString().toUtf8());
            place.line = physical.value(u"region").toObject().value(u"startLine").toInt();
            place.column = physical.value(u"region").toObject().value(u"startColumn").toInt();
        }
        places->append(place);
    }
}

// GitLab's Code Quality issues as places (it names no column), with each
// one's fingerprint; checks the fields GitLab requires of an issue.
void readCodeclimate(const QByteArray &bytes, QList<CiPlace> *places, QStringList *fingerprints)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(document.isArray());
    const QSet<QString> severities{"info", "minor", "major", "critical", "blocker"};
    for (const QJsonValue &value : document.array()) {
        const QJsonObject issue = value.toObject();
        QVERIFY(!issue.value(u"description").toString().isEmpty());
        QCOMPARE(issue.value(u"check_name").toString(), QStringLiteral("broken-link"));
        QVERIFY(severities.contains(issue.value(u"severity").toString()));
        const QString fingerprint = issue.value(u"fingerprint").toString();
        QVERIFY(!fingerprint.isEmpty());
        *fingerprints += fingerprint;
        const QJsonObject location = issue.value(u"location").toObject();
        const QString path = location.value(u"path").toString();
        // Relative to the repository's root, not "./" before it.
        QVERIFY2(!path.isEmpty() && !path.startsWith(u'/') && !path.startsWith(u"./"), qPrintable(path));
        const QJsonValue begin = location.value(u"lines").toObject().value(u"begin");
        QVERIFY(begin.isDouble() && begin.toInt() >= 1);
        places->append({path, begin.toInt(), 0, issue.value(u"description").toString()});
    }
}

// The workflow commands as places: each error, then each line fenced off
// from commands (its place before its message); `log` keeps the rest.
void readGithub(const QByteArray &bytes, QList<CiPlace> *places, WorkflowLog *log)
{
    *log = readWorkflowLog(bytes);
    QVERIFY2(log->error.isEmpty(), qPrintable(log->error));
    for (const WorkflowCommand &command : std::as_const(log->commands)) {
        if (command.name != u"error")
            continue;
        QCOMPARE(command.properties.value(QStringLiteral("title")), QStringLiteral("broken link"));
        for (const QString &key : command.properties.keys())
            QVERIFY2(QSet<QString>({"file", "line", "col", "title"}).contains(key), qPrintable(key));
        places->append({command.properties.value(QStringLiteral("file")),
                        command.properties.value(QStringLiteral("line")).toInt(),
                        command.properties.value(QStringLiteral("col")).toInt(), command.data});
    }
    for (const QString &line : std::as_const(log->fenced))
        places->append({{}, 0, 0, line});
}

// A JUnit report as its suites, each with its cases: "NAME" for a passing
// one, "NAME: MESSAGE | TEXT" for a failing one. Checks that the counts add
// up and that each case is of its suite.
QStringList readJunit(const QByteArray &bytes, bool *ok)
{
    *ok = false;
    QStringList suites;
    QXmlStreamReader xml(bytes);
    QString suite;
    QString file;
    int declaredTests = 0, declaredFailures = 0, tests = 0, failures = 0, allTests = 0, allFailures = 0;
    int totalTests = -1, totalFailures = -1;
    const auto attribute = [&](const char *name) { return xml.attributes().value(QLatin1StringView(name)).toString(); };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"testsuite") {
            if (tests != declaredTests || failures != declaredFailures) {
                qWarning("suite %s declares %d tests, %d failures", qPrintable(suite), declaredTests, declaredFailures);
                return {};
            }
            allTests += tests;
            allFailures += failures;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"testsuites") {
            totalTests = attribute("tests").toInt();
            totalFailures = attribute("failures").toInt();
        } else if (xml.name() == u"testsuite") {
            suite = attribute("name");
            suites += suite + u':';
            declaredTests = attribute("tests").toInt();
            declaredFailures = attribute("failures").toInt();
            tests = failures = 0;
        } else if (xml.name() == u"testcase") {
            if (attribute("classname") != suite)
                return {};
            file = attribute("file");
            if (!file.isEmpty() && file != suite)
                return {};
            suites.last() += QStringLiteral("\n  ") + attribute("name");
            ++tests;
        } else if (xml.name() == u"failure") {
            if (attribute("type") != u"broken")
                return {};
            suites.last() += QStringLiteral(": ") + attribute("message");
            suites.last() += QStringLiteral(" | ") + xml.readElementText();
            ++failures;
        }
    }
    if (xml.hasError()) {
        qWarning("%s", qPrintable(xml.errorString()));
        return {};
    }
    *ok = totalTests == allTests && totalFailures == allFailures;
    return suites;
}

// The suites the fixture's results make, as readJunit() gives them: a
// suite per place's file, page or "command line", a case per broken URL
// (none has its link as written), a passing one where none is broken.
QStringList junitSuitesOf(const QList<CheckResult> &results)
{
    struct Case
    {
        QString name, message;
        QStringList places;
    };
    QStringList names;
    QList<QList<Case>> cases; // per suite
    for (const CheckResult &each : results) {
        for (const LinkSource &place : each.sources) {
            const QString suite = place.name == u"argument" ? QStringLiteral("command line") : place.name;
            qsizetype at = names.indexOf(suite);
            if (at < 0) {
                at = names.size();
                names += suite;
                cases += QList<Case>();
            }
            if (each.verdict != CheckResult::Verdict::Broken)
                continue;
            QList<Case> &list = cases[at];
            auto found = std::find_if(list.begin(), list.end(), [&](const Case &c) { return c.name == each.url; });
            if (found == list.end()) {
                const QString message = QStringLiteral("link ") + each.url + QStringLiteral(": ") + whyBroken(each);
                list.append({each.url, message, {}});
                found = list.end() - 1;
            }
            found->places += (place.name == u"argument" ? QStringLiteral("argument") : place.text())
                           + QStringLiteral(": ") + found->message;
        }
    }
    QStringList suites;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString text = names.at(i) + u':';
        if (cases.at(i).isEmpty())
            text += QStringLiteral("\n  no broken links");
        for (const Case &each : cases.at(i))
            text += QStringLiteral("\n  ") + each.name + QStringLiteral(": ") + each.message + QStringLiteral(" | ")
                  + each.places.join(u'\n');
        suites += text;
    }
    return suites;
}

// Text of `units` UTF-16 units drawn from what a hostile page may hold: every
// ASCII character (controls, quotes, backslashes included), two- and
// three-byte characters, noncharacters, surrogate pairs and lone surrogates.
QString hostileText(QRandomGenerator &random, int units)
{
    QString text;
    for (int i = 0; i < units; ++i) {
        switch (random.bounded(8)) {
        case 0: text += QChar(char16_t(random.bounded(0x20))); break;
        case 1: text += QChar(char16_t(u"\"\\/\x7f"[random.bounded(4)])); break;
        case 2: text += QChar(char16_t(0x80 + random.bounded(0x780))); break;
        case 3: text += QChar(char16_t(0x800 + random.bounded(0xd800 - 0x800))); break;
        case 4: text += QChar(char16_t(u"\uffff\ufffe\ufeff\ue000"[random.bounded(4)])); break;
        case 5: // a pair, or one half of it alone
            if (random.bounded(2))
                text += QChar(char16_t(0xd800 + random.bounded(0x400)));
            if (random.bounded(2))
                text += QChar(char16_t(0xdc00 + random.bounded(0x400)));
            break;
        default: text += QChar(char16_t(0x20 + random.bounded(0x5f))); break;
        }
    }
    return text;
}

CheckResult hostileResult(QRandomGenerator &random, int index)
{
    CheckResult made;
    made.index = index;
    made.verdict = CheckResult::Verdict(random.bounded(4));
    made.status = random.bounded(2) ? 0 : random.bounded(100, 600);
    made.timeMs = random.bounded(4) ? qint64(random.bounded(100000)) : qint64(random.generate64() >> 2);
    made.url = hostileText(random, random.bounded(40));
    made.category = random.bounded(2) ? QString() : hostileText(random, random.bounded(10));
    made.finalUrl = random.bounded(2) ? made.url : hostileText(random, random.bounded(40));
    made.detail = random.bounded(2) ? QString() : hostileText(random, random.bounded(60));
    for (int place = random.bounded(5); place > 0; --place)
        made.sources.append({hostileText(random, random.bounded(30)), random.bounded(3) ? random.bounded(1, 100000) : 0,
                             random.bounded(3) ? random.bounded(1, 5000) : 0});
    made.source = made.sources.isEmpty() ? QString() : made.sources.first().text();
    if (random.bounded(2))
        made.warnings.add(ResultWarnings::Kind::PermanentRedirect);
    if (random.bounded(2))
        made.warnings.add(ResultWarnings::Kind::Flaky);
    if (random.bounded(2))
        made.failingSince = QDateTime::fromSecsSinceEpoch(random.bounded(2000000000), Qt::UTC);
    return made;
}

// What the formats wrote before their own serializer: each result as
// QJsonDocument writes jsonResult(), in one indented document (json) or a
// compact line after its index (jsonl).
QByteArray jsonOracle(const QList<CheckResult> &results, const RunSummary &summary)
{
    QJsonArray list;
    for (const CheckResult &each : results)
        list.append(jsonResult(each));
    QJsonObject counts{{QStringLiteral("total"), summary.total},   {QStringLiteral("ok"), summary.ok},
                       {QStringLiteral("broken"), summary.broken}, {QStringLiteral("skipped"), summary.skipped},
                       {QStringLiteral("seconds"), summary.seconds}};
    // Only where there are any.
    if (summary.blocked > 0)
        counts.insert(QStringLiteral("blocked"), summary.blocked);
    if (summary.permanentRedirects > 0)
        counts.insert(QStringLiteral("permanent_redirects"), summary.permanentRedirects);
    return QJsonDocument(QJsonObject{{QStringLiteral("results"), list}, {QStringLiteral("summary"), counts}})
        .toJson(QJsonDocument::Indented);
}

QByteArray jsonlOracle(const QList<CheckResult> &results)
{
    QByteArray lines;
    for (const CheckResult &each : results)
        lines += "{\"index\":" + QByteArray::number(each.index) + ','
               + QJsonDocument(jsonResult(each)).toJson(QJsonDocument::Compact).sliced(1) + '\n';
    return lines;
}

} // namespace

class TstReportWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void formats_data();
    void formats();
    void needsOf_data();
    void needsOf();
    void pathsShown_data();
    void pathsShown();
    void repositoryRootFound_data();
    void repositoryRootFound();
    void ciFormatsOfEveryPlace();
    void junitOfEveryPlace();
    void jsonBytes_data();
    void jsonBytes();
    void markdownEntries_data();
    void markdownEntries();
    void htmlEntries_data();
    void htmlEntries();
    void blockedAndRedirected_data();
    void blockedAndRedirected();

private:
    void checkJson(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkJsonl(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkCsv(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkJunit(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkSarif(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkMarkdown(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkHtml(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkText(const QByteArray &bytes, const QList<CheckResult> &shown, bool verbose);
    void checkGithub(const QByteArray &bytes, const QList<CheckResult> &shown);
    void checkCodeclimate(const QByteArray &bytes, const QList<CheckResult> &shown);
    // A report written in the format from the current folder.
    QByteArray written(ReportFormat format, const QList<CheckResult> &results, bool brokenOnly = false);
    // The report `format` writes of `results` with `settings` (its .out
    // set here), read back from its file; empty when it could not be written.
    QByteArray written(ReportFormat format, const QList<CheckResult> &results, FormatWriter::Settings settings);
    // Broken links of every kind of place, and a fine and a skipped one.
    QList<CheckResult> ciFixture() const;

    RunSummary m_summary; // of the results written, whatever is listed
    // A repository (a .git folder is all it takes), and its folder "sub",
    // the current folder while the tests run.
    QTemporaryDir m_repo;
    QString m_root; // the repository's path, as the current folder's names it
    QString m_previousFolder;
};

void TstReportWriter::initTestCase()
{
    cmark_gfm_core_extensions_ensure_registered();
    QVERIFY(m_repo.isValid());
    QVERIFY(QDir(m_repo.path()).mkpath(QStringLiteral(".git")));
    QVERIFY(QDir(m_repo.path()).mkpath(QStringLiteral("sub/docs")));
    m_previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_repo.filePath(QStringLiteral("sub"))));
    m_root = QFileInfo(m_repo.path()).canonicalFilePath();
}

void TstReportWriter::cleanupTestCase()
{
    QDir::setCurrent(m_previousFolder);
}

QByteArray TstReportWriter::written(ReportFormat format, const QList<CheckResult> &results, bool brokenOnly)
{
    return written(format, results, {.brokenOnly = brokenOnly, .toolVersion = QStringLiteral("9.8.7")});
}

QByteArray TstReportWriter::written(ReportFormat format, const QList<CheckResult> &results,
                                    FormatWriter::Settings settings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report"));
    OutputFile out(path);
    if (!out.open())
        return {};
    settings.out = &out;
    ReportWriter writer(format, settings);
    for (const CheckResult &each : results)
        writer.add(each);
    writer.finish(1.5);
    if (!out.commit())
        return {};
    return readTestFile(path);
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
        {"markdown", ReportFormat::Markdown}, {"html", ReportFormat::Html},   {"github", ReportFormat::Github},
        {"codeclimate", ReportFormat::Codeclimate},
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
    case ReportFormat::Github: checkGithub(bytes, shown); break;
    case ReportFormat::Codeclimate: checkCodeclimate(bytes, shown); break;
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
    QCOMPARE(records.takeFirst(), (QStringList{"url", "verdict", "status", "category", "final_url", "time_ms",
                                               "detail", "source", "warnings"}));
    QCOMPARE(records.size(), shown.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const CheckResult &each = shown.at(i);
        QCOMPARE(records.at(i), (QStringList{each.url, verdictName(each.verdict), QString::number(each.status),
                                             each.category, each.finalUrl, QString::number(each.timeMs), each.detail,
                                             each.source, each.warnings.names().join(QStringLiteral("; "))}));
    }
}

void TstReportWriter::checkJunit(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    // A suite per file, page or the command line, in the order found; a
    // failing case per broken link in it, its places in the failure's text;
    // one passing case where none is broken.
    bool ok = false;
    const QStringList suites = readJunit(bytes, &ok);
    QVERIFY(ok);
    QCOMPARE(suites, junitSuitesOf(shown));
}

void TstReportWriter::checkSarif(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(document.object().value(u"version").toString(), QStringLiteral("2.1.0"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.sarif"));
    QVERIFY(writeTestFile(path, bytes));
    QByteArray faults;
    const int valid = validateSarif(path, &faults);
    if (valid == SarifValidatorIncomplete)
        qWarning("the SARIF schema went unchecked: %s", faults.trimmed().constData());
    else
        QVERIFY2(valid == 0, faults.constData());

    QList<CiPlace> places;
    QStringList fingerprints;
    QJsonObject run;
    readSarif(bytes, &places, &fingerprints, &run);
    if (QTest::currentTestFailed())
        return;
    const QJsonObject driver = run.value(u"tool").toObject().value(u"driver").toObject();
    QCOMPARE(driver.value(u"name").toString(), QStringLiteral("korvel-check"));
    QCOMPARE(driver.value(u"version").toString(), QStringLiteral("9.8.7"));
    QCOMPARE(driver.value(u"rules").toArray().first().toObject().value(u"id").toString(),
             QStringLiteral("broken-link"));

    // A result for each place of each broken URL (--broken-only or not),
    // those in a file first; each its own fingerprint.
    const QList<CiPlace> expected = ciPlacesOf(shown);
    compareAnyOrder(places, expected);
    for (qsizetype i = 1; i < places.size(); ++i)
        QVERIFY(!places.at(i - 1).path.isEmpty() || places.at(i).path.isEmpty());
    QCOMPARE(QSet<QString>(fingerprints.cbegin(), fingerprints.cend()).size(), fingerprints.size());
    const QJsonObject counts = run.value(u"properties").toObject();
    QCOMPARE(counts.value(u"brokenLinkPlaces").toInt(-1), expected.size());
    QCOMPARE(counts.value(u"resultsLeftOut").toInt(-1), 0);
    QCOMPARE(counts.value(u"resultsNotShown").toInt(-1), 0);
    // Nothing names where the repository is on this machine.
    QVERIFY(!bytes.contains(m_root.toUtf8()));
    QVERIFY(!bytes.contains("file:"));
}

void TstReportWriter::checkGithub(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    QList<CiPlace> places;
    WorkflowLog log;
    readGithub(bytes, &places, &log);
    if (QTest::currentTestFailed())
        return;
    // Fewer than ten: each an error; then the run's summary, as people read it.
    compareAnyOrder(places, ciPlacesOf(shown));
    QCOMPARE(log.commands.size(), places.size());
    RunSummary summary = m_summary;
    summary.seconds = 1.5;
    QCOMPARE(log.plain, QString::fromUtf8(textSummary(summary, TextStyle())).split(u'\n', Qt::SkipEmptyParts));
}

void TstReportWriter::checkCodeclimate(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    QList<CiPlace> places;
    QStringList fingerprints;
    readCodeclimate(bytes, &places, &fingerprints);
    if (QTest::currentTestFailed())
        return;
    // Only places in a file of the repository; GitLab has no column.
    QList<CiPlace> expected;
    for (CiPlace place : ciPlacesOf(shown)) {
        place.column = 0;
        if (!place.path.isEmpty())
            expected += place;
    }
    compareAnyOrder(places, expected);
    QCOMPARE(QSet<QString>(fingerprints.cbegin(), fingerprints.cend()).size(), fingerprints.size());
}

void TstReportWriter::checkMarkdown(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    const MarkdownReading read = readMarkdown(bytes);
    QCOMPARE(read.paragraphs.value(0), QStringLiteral("korvel-check: %1 URLs, %2 ok, %3 broken, %4 skipped in 1.50 s")
                                           .arg(m_summary.total)
                                           .arg(m_summary.ok)
                                           .arg(m_summary.broken)
                                           .arg(m_summary.skipped));
    // Every cell is plain text: nothing in a URL or a name makes a link, code,
    // emphasis or HTML of its own.
    QCOMPARE(read.cellContent, QSet<QString>());
    // A row for every broken URL (none of the fixture's fold), its places in
    // order, the first few; a line break reads as a blank.
    QStringList expected;
    for (const CheckResult &each : brokenOf(shown)) {
        const QString status = each.status > 0 ? QStringLiteral("%1 %2").arg(each.status).arg(each.category)
                                               : QStringLiteral("-");
        QStringList places;
        QSet<QString> pages;
        for (const LinkSource &place : each.sources) {
            places += place.name == u"argument" ? QStringLiteral("command line") : place.text();
            pages += place.name;
        }
        QString foundOn = places.join(QStringLiteral(", "));
        if (places.size() > 1)
            foundOn = QStringLiteral("%1 pages: ").arg(pages.size()) + foundOn;
        expected += QStringList{each.url, status, each.detail, foundOn}.join(QStringLiteral(" | ")).replace(u'\n', u' ');
    }
    QCOMPARE(read.rows, expected);
    QCOMPARE(read.tables, expected.isEmpty() ? 0 : 1);
    if (expected.isEmpty())
        QCOMPARE(read.paragraphs.value(1), QStringLiteral("No broken links."));
}

void TstReportWriter::checkHtml(const QByteArray &bytes, const QList<CheckResult> &shown)
{
    HtmlReading page;
    HtmlTokenizer tokenizer(page);
    tokenizer.run(std::string_view(bytes.constData(), std::size_t(bytes.size())));

    // The text from outside made no element of its own.
    QVERIFY(!page.tags.contains(QStringLiteral("evil")));
    QCOMPARE(page.title, QStringLiteral("korvel-check: %1 broken of %2").arg(m_summary.broken).arg(m_summary.total));

    // The broken links first, open, a row for each (none of the fixture's
    // fold) with every place; then the skipped and the ok ones a click away,
    // a row each (none holds fragments) with where it was first found.
    QList<CheckResult> inOrder = brokenOf(shown);
    for (const CheckResult::Verdict verdict : {CheckResult::Verdict::Skipped, CheckResult::Verdict::Ok}) {
        for (const CheckResult &each : shown) {
            if (each.verdict == verdict)
                inOrder += each;
        }
    }
    QStringList headings{QStringLiteral("Broken links")};
    if (!brokenOf(shown).isEmpty())
        headings.first() += QStringLiteral(" (%1 URLs in %1 rows)").arg(brokenOf(shown).size());
    for (const auto &[verdict, title] : {std::pair(CheckResult::Verdict::Skipped, "Skipped"),
                                         std::pair(CheckResult::Verdict::Ok, "OK")}) {
        const qsizetype count = std::count_if(shown.cbegin(), shown.cend(),
                                              [&](const CheckResult &each) { return each.verdict == verdict; });
        if (count > 0)
            headings += QStringLiteral("%1 (%2 URLs in %2 rows)").arg(QLatin1StringView(title)).arg(count);
    }
    QCOMPARE(page.headings, headings);
    QCOMPARE(page.rows.size(), inOrder.size());
    for (qsizetype i = 0; i < inOrder.size(); ++i) {
        const CheckResult &each = inOrder.at(i);
        const HtmlReading::Row &row = page.rows.at(i);
        QCOMPARE(row.cssClass, verdictName(each.verdict));
        // A blocked link's table is a broken one's.
        const bool entry = each.verdict == CheckResult::Verdict::Broken || each.verdict == CheckResult::Verdict::Blocked;
        QCOMPARE(row.folded, !entry);
        QCOMPARE(row.cells.at(0), each.url);
        QStringList places;
        for (const LinkSource &place : each.sources) {
            const QString at = lineAndColumn(place);
            places += (place.name == u"argument" ? QStringLiteral("command line") : place.name)
                      + (at.isEmpty() ? QString() : u' ' + at);
        }
        switch (each.verdict) {
        case CheckResult::Verdict::Broken:
        case CheckResult::Verdict::Blocked: {
            QCOMPARE(row.cells.size(), 5);
            QCOMPARE(row.cells.at(2), each.detail);
            QSet<QString> pages;
            for (const LinkSource &place : each.sources)
                pages += place.name;
            QCOMPARE(row.cells.at(3), QString::number(pages.size()));
            QCOMPARE(row.cells.at(4), places.join(u'\n') + u'\n');
            QCOMPARE(row.foldedInCell, 0); // no more than the first few places
            break;
        }
        case CheckResult::Verdict::Skipped:
            QCOMPARE(row.cells.size(), 3);
            QCOMPARE(row.cells.at(1), each.detail);
            QCOMPARE(row.cells.at(2), places.first());
            break;
        case CheckResult::Verdict::Ok:
            QCOMPARE(row.cells.size(), 5);
            QCOMPARE(row.cells.at(3), places.first());
            QCOMPARE(row.cells.at(4), QString::number(each.timeMs));
            break;
        }
        // A web address is a link whose text is the address.
        if (linkable(each.url)) {
            QVERIFY2(!row.links.isEmpty(), qPrintable(each.url));
            QCOMPARE(row.links.first().href, each.url);
            QCOMPARE(row.links.first().text, each.url);
        } else {
            QVERIFY2(row.links.isEmpty() || row.links.first().text != each.url, qPrintable(each.url));
        }
        // A redirect shows where it led, as a link.
        if (each.url == u"http://127.0.0.2/moved")
            QCOMPARE(row.cells.at(2), QStringLiteral("→ http://127.0.0.2/ok"));
    }
}

void TstReportWriter::needsOf_data()
{
    QTest::addColumn<ReportFormat>("format");
    QTest::addColumn<bool>("everyPlace");
    QTest::addColumn<bool>("brokenPlaces");
    QTest::addColumn<bool>("completionOrder");
    QTest::addColumn<bool>("writtenLinks");

    // Those that list every place of a URL need them all; the text report
    // lists the broken links again by page, and the formats for CI systems
    // each place of a broken link (junit the files whose links all work
    // too), as written there; JSON Lines writes each result as it comes.
    QTest::newRow("text") << ReportFormat::Text << false << true << false << true;
    QTest::newRow("json") << ReportFormat::Json << true << false << false << false;
    QTest::newRow("jsonl") << ReportFormat::Jsonl << true << false << true << false;
    QTest::newRow("csv: the first place") << ReportFormat::Csv << false << false << false << false;
    QTest::newRow("junit") << ReportFormat::Junit << false << true << false << true;
    QTest::newRow("sarif") << ReportFormat::Sarif << false << true << false << true;
    QTest::newRow("github") << ReportFormat::Github << false << true << false << true;
    QTest::newRow("codeclimate") << ReportFormat::Codeclimate << false << true << false << true;
    QTest::newRow("markdown: the broken links' places") << ReportFormat::Markdown << false << true << false << true;
    QTest::newRow("html: the broken links' places") << ReportFormat::Html << false << true << false << true;
}

void TstReportWriter::needsOf()
{
    QFETCH(ReportFormat, format);
    QFETCH(bool, everyPlace);
    QFETCH(bool, brokenPlaces);
    QFETCH(bool, completionOrder);
    QFETCH(bool, writtenLinks);

    const ResultNeeds needs = ReportWriter::needsOf(format);
    QCOMPARE(needs.everyPlace, everyPlace);
    QCOMPARE(needs.brokenPlaces, brokenPlaces);
    QCOMPARE(needs.completionOrder, completionOrder);
    QCOMPARE(needs.writtenLinks, writtenLinks);
}

// A local file's path as the reports name it, from the current folder (the
// repository's "sub") and from the repository's root. @root is the
// repository, @link a symbolic link to it.
void TstReportWriter::pathsShown_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fromHere");
    QTest::addColumn<QString>("fromRoot");
    QTest::addColumn<bool>("inRepository");

    QTest::newRow("relative") << "docs/a.md" << "docs/a.md" << "sub/docs/a.md" << true;
    QTest::newRow("relative, not clean") << "./docs//x/../a.md" << "docs/a.md" << "sub/docs/a.md" << true;
    QTest::newRow("above the current folder") << "../top.md" << "../top.md" << "top.md" << true;
    QTest::newRow("absolute") << "@root/sub/docs/a.md" << "docs/a.md" << "sub/docs/a.md" << true;
    QTest::newRow("absolute, not clean") << "@root/./sub//docs/../docs/a.md" << "docs/a.md" << "sub/docs/a.md" << true;
    QTest::newRow("through a symbolic link") << "@link/sub/docs/a.md" << "docs/a.md" << "sub/docs/a.md" << true;
    QTest::newRow("outside the repository") << "@root/../elsewhere.md" << "../../elsewhere.md" << "../elsewhere.md"
                                            << false;
    QTest::newRow("relative, outside the repository") << "../../x.md" << "../../x.md" << "../x.md" << false;
}

void TstReportWriter::pathsShown()
{
    QFETCH(QString, path);
    QFETCH(QString, fromHere);
    QFETCH(QString, fromRoot);
    QFETCH(bool, inRepository);

    QVERIFY(writeTestFile(m_repo.filePath(QStringLiteral("sub/docs/a.md")), "# A\n"));
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("repo"));
    QVERIFY(QFile::link(m_root, link));
    path.replace(QStringLiteral("@root"), m_root).replace(QStringLiteral("@link"), link);

    QCOMPARE(pathFromCurrentFolder(path), fromHere);
    const FolderPaths paths = FolderPaths::repositoryRoot();
    QCOMPARE(paths.relative(path), fromRoot);
    QCOMPARE(FolderPaths::isInside(paths.relative(path)), inRepository);
    // A file: URL of it reads the same, its fragment kept; a web address
    // stays as it is.
    const QString url = QString::fromLatin1(QUrl::fromLocalFile(QDir(QDir::currentPath()).absoluteFilePath(path))
                                                .toEncoded());
    QCOMPARE(paths.shownUrl(url + QStringLiteral("#part")), fromRoot + QStringLiteral("#part"));
    QCOMPARE(paths.shownUrl(QStringLiteral("https://site.test/a.md")), QStringLiteral("https://site.test/a.md"));
}

// The repository that holds a folder: the nearest with a .git folder or
// file (a linked worktree's), else the folder itself. @tmp is a fresh
// folder holding "a/b/c", "w/x" and "n/m".
void TstReportWriter::repositoryRootFound_data()
{
    QTest::addColumn<QString>("gitAt");  // where .git is made, "" for nowhere
    QTest::addColumn<bool>("gitFile");   // a file, not a folder
    QTest::addColumn<QString>("folder"); // asked for
    QTest::addColumn<QString>("root");   // the answer

    QTest::newRow("the folder itself") << "a" << false << "a" << "a";
    QTest::newRow("two folders up") << "a" << false << "a/b/c" << "a";
    QTest::newRow("the nearest") << "a/b" << false << "a/b/c" << "a/b";
    QTest::newRow("a worktree's .git file") << "w" << true << "w/x" << "w";
    QTest::newRow("none: the folder") << "" << false << "n/m" << "n/m";
}

void TstReportWriter::repositoryRootFound()
{
    QFETCH(QString, gitAt);
    QFETCH(bool, gitFile);
    QFETCH(QString, folder);
    QFETCH(QString, root);

    QTemporaryDir tmp;
    const QString base = QFileInfo(tmp.path()).canonicalFilePath();
    if (repositoryRoot(base) != base)
        QSKIP("the temporary folder is inside a repository");
    for (const char *each : {"a/b/c", "w/x", "n/m"})
        QVERIFY(QDir(base).mkpath(QLatin1StringView(each)));
    if (!gitAt.isEmpty()) {
        const QString git = base + u'/' + gitAt + QStringLiteral("/.git");
        QVERIFY(gitFile ? writeTestFile(git, "gitdir: /elsewhere/.git/worktrees/w\n") : QDir().mkpath(git));
    }
    QCOMPARE(repositoryRoot(base + u'/' + folder), base + u'/' + root);
    // The tests' own repository is found from its folder "sub".
    QCOMPARE(repositoryRoot(QDir::currentPath()), m_root);
}

QList<CheckResult> TstReportWriter::ciFixture() const
{
    using V = CheckResult::Verdict;
    const QString gone
        = QString::fromLatin1(QUrl::fromLocalFile(m_root + QStringLiteral("/sub/docs/gone.html")).toEncoded());
    const QString missing = QStringLiteral("http://127.0.0.2/missing?a=1,2");
    const QString down = QStringLiteral("http://127.0.0.3:9/down");
    const QString refused = QStringLiteral("Failed to connect to 127.0.0.3 port 9: Connection refused");
    return {
        // A missing file, twice in one document, and in one named by its
        // absolute path.
        result(0, V::Broken, 0, "not found", gone, gone, 1, "no such file",
               {{"docs/a.html", 3, 5, "gone.html"}, {"docs/a.html", 9, 2, "gone.html"},
                {m_root + "/sub/docs/b.md", 1, 7, "gone.html"}}),
        // A 404 in a document, on a web page, as an argument and on
        // standard input.
        result(1, V::Broken, 404, "not found", missing, missing, 7, {},
               {{"docs/a.html", 5, 1, "/missing?a=1,2"}, {HostilePage, 2, 4}, {"argument"}, {"stdin", 3, 0, missing}}),
        // No answer: in the repository and outside it.
        result(2, V::Broken, 0, "other", down, down, 3, refused,
               {{"docs/a.html", 4, 1, down}, {"../../elsewhere.md", 2, 3, down}}),
        // A name and a link with what the formats escape.
        result(3, V::Broken, 410, "other", "http://127.0.0.2/%25zz", "http://127.0.0.2/%25zz", 2, {},
               {{"docs/we,ird:na%me\n<x>.md", 7, 3, QStringLiteral("x,y:%0A\u0001z")}}),
        result(4, V::Ok, 200, "OK", "http://127.0.0.2/ok", "http://127.0.0.2/ok", 5, {},
               {{"docs/c.md", 1, 1}, {"docs/a.html", 1, 1}}),
        result(5, V::Skipped, 0, {}, "mailto:x@y.test", {}, 0, "not a web link: mailto:", {{"docs/c.md", 2, 1}}),
    };
}

void TstReportWriter::ciFormatsOfEveryPlace()
{
    // Run from the repository's folder "sub": each place of each broken
    // link, the most important first (in a file of the repository, surely
    // broken); paths from the repository's root; the link as written, and
    // what it resolved to where that differs; no place without a file given
    // a location.
    const QString gone = QStringLiteral("link gone.html (sub/docs/gone.html): no such file");
    const QString missing = QStringLiteral("link http://127.0.0.2/missing?a=1,2: 404 not found");
    const QString down = QStringLiteral("link http://127.0.0.3:9/down: Failed to connect to 127.0.0.3 port 9: "
                                        "Connection refused");
    const QList<CiPlace> expected{
        {"sub/docs/a.html", 3, 5, gone},
        {"sub/docs/a.html", 9, 2, gone},
        {"sub/docs/b.md", 1, 7, gone},
        {"sub/docs/a.html", 5, 1, "link /missing?a=1,2 (http://127.0.0.2/missing?a=1,2): 404 not found"},
        {"sub/docs/we,ird:na%me\n<x>.md", 7, 3,
         QStringLiteral("link x,y:%0A\u0001z (http://127.0.0.2/%25zz): 410 other")},
        {"sub/docs/a.html", 4, 1, down},
        {{}, 0, 0, HostilePage + QStringLiteral(":2:4: ") + missing},
        {{}, 0, 0, QStringLiteral("argument: ") + missing},
        {{}, 0, 0, QStringLiteral("stdin:3: ") + missing},
        {{}, 0, 0, QStringLiteral("../elsewhere.md:2:3: ") + down},
    };
    const QList<CheckResult> results = ciFixture();

    const QByteArray sarif = written(ReportFormat::Sarif, results);
    QList<CiPlace> sarifPlaces;
    QStringList sarifFingerprints;
    QJsonObject run;
    readSarif(sarif, &sarifPlaces, &sarifFingerprints, &run);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown(sarifPlaces), shown(expected));
    QTemporaryDir dir;
    QVERIFY(writeTestFile(dir.filePath(QStringLiteral("ci.sarif")), sarif));
    QByteArray faults;
    const int valid = validateSarif(dir.filePath(QStringLiteral("ci.sarif")), &faults);
    if (valid != SarifValidatorIncomplete)
        QVERIFY2(valid == 0, faults.constData());
    // A fingerprint each: the same link twice in one file, or in two files,
    // are told apart.
    QCOMPARE(QSet<QString>(sarifFingerprints.cbegin(), sarifFingerprints.cend()).size(), expected.size());

    // GitLab's report: the places in a file of the repository, with the same
    // fingerprints.
    QList<CiPlace> issues;
    QStringList issueFingerprints;
    readCodeclimate(written(ReportFormat::Codeclimate, results), &issues, &issueFingerprints);
    if (QTest::currentTestFailed())
        return;
    QList<CiPlace> inFiles;
    for (CiPlace place : expected) {
        place.column = 0;
        if (!place.path.isEmpty())
            inFiles += place;
    }
    QCOMPARE(shown(issues), shown(inFiles));
    QCOMPARE(issueFingerprints, sarifFingerprints.mid(0, inFiles.size()));

    // Workflow commands: ten, all errors, none fenced off, so no notice.
    QList<CiPlace> annotated;
    WorkflowLog log;
    readGithub(written(ReportFormat::Github, results), &annotated, &log);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown(annotated), shown(expected));
    QCOMPARE(log.commands.size(), 10);
    QVERIFY(log.fenced.isEmpty());

    // Nothing names where the repository is on this machine.
    for (const ReportFormat format : {ReportFormat::Sarif, ReportFormat::Codeclimate, ReportFormat::Github}) {
        const QByteArray bytes = written(format, results);
        QVERIFY2(!bytes.contains(m_root.toUtf8()) && !bytes.contains("file:"), bytes.constData());
    }
}

void TstReportWriter::junitOfEveryPlace()
{
    // A suite per file (from the current folder), page, the command line and
    // standard input; a case per broken link as written in it, its places'
    // lines in the failure's text; a passing case for the file whose links
    // all work; text XML cannot hold made into U+FFFD.
    const QString gone = QStringLiteral("link gone.html (docs/gone.html): no such file");
    const QString missing = QStringLiteral("link http://127.0.0.2/missing?a=1,2: 404 not found");
    const QString down = QStringLiteral("link http://127.0.0.3:9/down: Failed to connect to 127.0.0.3 port 9: "
                                        "Connection refused");
    const QString relative = QStringLiteral("link /missing?a=1,2 (http://127.0.0.2/missing?a=1,2): 404 not found");
    const QString hostile = QStringLiteral("link x,y:%0A\uFFFDz (http://127.0.0.2/%25zz): 410 other");
    const QStringList expected{
        QStringLiteral("docs/a.html:\n  gone.html: %1 | docs/a.html:3:5: %1\ndocs/a.html:9:2: %1"
                       "\n  /missing?a=1,2: %2 | docs/a.html:5:1: %2"
                       "\n  http://127.0.0.3:9/down: %3 | docs/a.html:4:1: %3")
            .arg(gone, relative, down),
        QStringLiteral("docs/b.md:\n  gone.html: %1 | docs/b.md:1:7: %1").arg(gone),
        QStringLiteral("%1:\n  http://127.0.0.2/missing?a=1,2: %2 | %1:2:4: %2").arg(HostilePage, missing),
        QStringLiteral("command line:\n  http://127.0.0.2/missing?a=1,2: %1 | argument: %1").arg(missing),
        QStringLiteral("stdin:\n  http://127.0.0.2/missing?a=1,2: %1 | stdin:3: %1").arg(missing),
        QStringLiteral("../../elsewhere.md:\n  http://127.0.0.3:9/down: %1 | ../../elsewhere.md:2:3: %1").arg(down),
        QStringLiteral("docs/we,ird:na%me\n<x>.md:\n  x,y:%0A\uFFFDz: ") + hostile
            + QStringLiteral(" | docs/we,ird:na%me\n<x>.md:7:3: ") + hostile,
        QStringLiteral("docs/c.md:\n  no broken links"),
    };
    const QByteArray bytes = written(ReportFormat::Junit, ciFixture());
    bool ok = false;
    QCOMPARE(readJunit(bytes, &ok), expected);
    QVERIFY(ok);
    QVERIFY2(!bytes.contains(m_root.toUtf8()) && !bytes.contains("file:"), bytes.constData());
    // --broken-only: no passing case.
    QCOMPARE(readJunit(written(ReportFormat::Junit, ciFixture(), true), &ok), expected.mid(0, expected.size() - 1));
}

// The Markdown report folds what a site repeats: a row per broken link,
// however many pages it is on, and what is left out to stay under GitHub's
// limit for a job summary is said.
void TstReportWriter::markdownEntries_data()
{
    QTest::addColumn<QList<CheckResult>>("results");
    QTest::addColumn<bool>("allPlaces");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("leftOut"); // the last paragraph, where rows were left out

    using V = CheckResult::Verdict;
    const auto onPages = [](int count, const QString &url, const QString &detail = {}) {
        QList<LinkSource> places;
        for (int i = 0; i < count; ++i)
            places.append({QStringLiteral("https://site.test/page-%1.html").arg(i), 30, 5});
        return result(0, V::Broken, detail.isEmpty() ? 404 : 0, detail.isEmpty() ? "not found" : "other", url, url, 3,
                      detail, places);
    };
    const QString gone = QStringLiteral("https://site.test/gone.html");
    const QString first3 = QStringLiteral("https://site.test/page-0.html:30:5, https://site.test/page-1.html:30:5, "
                                          "https://site.test/page-2.html:30:5");
    QTest::newRow("a link broken on 527 pages: one row, its first places")
        << QList<CheckResult>{result(0, V::Ok, 200, "OK", "https://site.test/", "https://site.test/", 1, {},
                                     {{"argument"}}),
                              onPages(527, gone)}
        << false << QStringList{gone + " | 404 not found |  | 527 pages: " + first3 + " and 524 more"} << QString();
    QTest::newRow("every place with --all-places") << QList<CheckResult>{onPages(5, gone)} << true
                                                   << QStringList{gone + " | 404 not found |  | 5 pages: " + first3
                                                                  + ", https://site.test/page-3.html:30:5, "
                                                                    "https://site.test/page-4.html:30:5"}
                                                   << QString();
    QTest::newRow("1,008 links to fragments of a missing page: its row") << [&] {
        QList<CheckResult> made;
        for (int i = 0; i < 1008; ++i) {
            const QString url = gone + QStringLiteral("#v%1").arg(i);
            made.append(result(i, V::Broken, 404, "not found", url, url, 1, {},
                               {{QStringLiteral("https://site.test/index.html"), i + 1, 7}}));
        }
        return made;
    }() << false
        << QStringList{gone + ", with 1008 links to its fragments | 404 not found |  | 1 page: "
                              "https://site.test/index.html:1:7 (#v0), https://site.test/index.html:2:7 (#v1), "
                              "https://site.test/index.html:3:7 (#v2) and 1005 more"}
        << QString();
    QTest::newRow("a link as written, and the command line")
        << QList<CheckResult>{result(0, V::Broken, 0, "not found", "file:///s/gone.md", "file:///s/gone.md", 0,
                                     "no such file", {{"s/a.md", 3, 9, "gone.md"}, {"argument"}})}
        << false << QStringList{"file:///s/gone.md | - | no such file | 2 pages: s/a.md:3:9 (gone.md), command line"}
        << QString();
    // 20,000 links broken on three pages each take more than 1 MiB.
    QList<CheckResult> many;
    for (int i = 0; i < 20000; ++i)
        many.append(onPages(3, QStringLiteral("https://site.test/a/rather/long/path/to/a/missing/page-%1.html").arg(i)));
    QTest::newRow("a large site: under 1 MiB, saying what is left out") << many << false << QStringList() << "@";
    QTest::newRow("every place of a link on 100,000 pages: under 1 MiB")
        << QList<CheckResult>{onPages(100000, gone), onPages(1, gone + "2")} << true << QStringList() << "@";
}

void TstReportWriter::markdownEntries()
{
    QFETCH(QList<CheckResult>, results);
    QFETCH(bool, allPlaces);
    QFETCH(QStringList, rows);
    QFETCH(QString, leftOut);

    const QByteArray bytes = written(ReportFormat::Markdown, results, {.allPlaces = allPlaces});
    QVERIFY(!bytes.isEmpty());
    QVERIFY2(bytes.size() < 1024 * 1024, qPrintable(QString::number(bytes.size())));
    const MarkdownReading read = readMarkdown(bytes);
    QCOMPARE(read.cellContent, QSet<QString>());
    QCOMPARE(read.tables, 1);
    if (leftOut.isEmpty()) {
        QCOMPARE(read.rows, rows);
        QCOMPARE(read.paragraphs.size(), 1); // the summary alone
        return;
    }
    // The rows that fit, then a line that counts the rest: every place is
    // shown, or counted in its row or in that line.
    QVERIFY(!read.rows.isEmpty());
    qsizetype accounted = 0;
    for (const QString &row : read.rows) {
        const QString foundOn = row.section(QStringLiteral(" | "), 3);
        accounted += foundOn.count(QStringLiteral("https://site.test/page-"));
        const QRegularExpressionMatch more = QRegularExpression(QStringLiteral(" and (\\d+) more$")).match(foundOn);
        if (more.hasMatch())
            accounted += more.captured(1).toInt();
    }
    const QString last = read.paragraphs.last();
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("^Left out: (\\d+) more broken links? \\((\\d+) URLs?, (\\d+) places?\\), to keep "
                                          "this report under 1 MiB"))
            .match(last);
    QVERIFY2(counts.hasMatch(), qPrintable(last));
    QCOMPARE(read.rows.size() + counts.captured(1).toInt(), results.size());
    QCOMPARE(read.rows.size() + counts.captured(2).toInt(), results.size());
    qsizetype places = 0;
    for (const CheckResult &each : results)
        places += each.sources.size();
    QCOMPARE(accounted + counts.captured(3).toInt(), places);
    // With every place asked for, the one row that fits shows as many as fit.
    if (allPlaces)
        QCOMPARE(read.rows.size(), 1);
}

// The HTML report opens on what is broken, a row per broken link however
// many pages it is on, its other places and every link that is not broken a
// click away (in a closed <details>), links to fragments folded into their
// page's row.
void TstReportWriter::htmlEntries_data()
{
    QTest::addColumn<QList<CheckResult>>("results");
    QTest::addColumn<bool>("allPlaces");
    QTest::addColumn<QStringList>("rows");

    using V = CheckResult::Verdict;
    const auto onPages = [](V verdict, int count, const QString &url) {
        QList<LinkSource> places;
        for (int i = 0; i < count; ++i)
            places.append({QStringLiteral("https://site.test/page-%1.html").arg(i), 30, 5});
        const int status = verdict == V::Broken ? 404 : verdict == V::Ok ? 200 : 0;
        return result(0, verdict, status, status == 404 ? "not found" : status ? "OK" : "", url, url, 3, {}, places);
    };
    const QString gone = QStringLiteral("https://site.test/gone.html");
    const QString fine = QStringLiteral("https://site.test/fine.html");
    QTest::newRow("broken first, the rest a click away")
        << QList<CheckResult>{onPages(V::Ok, 2, fine), onPages(V::Skipped, 1, "mailto:a@site.test"),
                              onPages(V::Broken, 1, gone)}
        << false
        << QStringList{"broken, open: " + gone + " | 1 page | 1 place listed",
                       "skipped, a click away: mailto:a@site.test | https://site.test/page-0.html 30:5",
                       "ok, a click away: " + fine + " | https://site.test/page-0.html 30:5"};
    QTest::newRow("a link broken on 527 pages: one row, three places shown, the rest a click away")
        << QList<CheckResult>{onPages(V::Broken, 527, gone)} << false
        << QStringList{"broken, open: " + gone + " | 527 pages | 527 places listed, 524 a click away"};
    QTest::newRow("1,008 links to fragments of a missing page: its row") << [&] {
        QList<CheckResult> made;
        for (int i = 0; i < 1008; ++i)
            made.append(onPages(V::Broken, 1, gone + QStringLiteral("#v%1").arg(i)));
        return made;
    }() << false << QStringList{"broken, open: " + gone + " with 1008 links to its fragments | 1 page | 1000 places "
                                "listed, 997 a click away, 8 counted"};
    QTest::newRow("links to fragments of a fine page: its row") << [&] {
        QList<CheckResult> made{onPages(V::Ok, 1, fine)};
        for (int i = 0; i < 50; ++i)
            made.append(onPages(V::Ok, 2, fine + QStringLiteral("#s%1").arg(i)));
        return made;
    }() << false << QStringList{"ok, a click away: " + fine + " with 50 links to its fragments | https://site.test/page-0.html 30:5"};
    QTest::newRow("a link on 5,000 pages: the first 1,000 places listed, the rest counted")
        << QList<CheckResult>{onPages(V::Broken, 5000, gone)} << false
        << QStringList{"broken, open: " + gone + " | 5000 pages | 1000 places listed, 997 a click away, 4000 counted"};
    QTest::newRow("a link on 5,000 pages with --all-places: every place listed")
        << QList<CheckResult>{onPages(V::Broken, 5000, gone)} << true
        << QStringList{"broken, open: " + gone + " | 5000 pages | 5000 places listed, 4997 a click away"};
}

void TstReportWriter::htmlEntries()
{
    QFETCH(QList<CheckResult>, results);
    QFETCH(bool, allPlaces);
    QFETCH(QStringList, rows);

    const QByteArray bytes = written(ReportFormat::Html, results, {.allPlaces = allPlaces});
    QVERIFY(!bytes.isEmpty());
    HtmlReading page;
    HtmlTokenizer tokenizer(page);
    tokenizer.run(std::string_view(bytes.constData(), std::size_t(bytes.size())));

    QStringList got;
    for (const HtmlReading::Row &row : std::as_const(page.rows)) {
        QString line = row.cssClass + (row.folded ? QStringLiteral(", a click away: ") : QStringLiteral(", open: "))
                     + row.cells.value(0);
        if (row.cssClass == u"broken") {
            const QString places = row.cells.value(4);
            const qsizetype listed = places.count(QStringLiteral("https://site.test/page-"));
            line += QStringLiteral(" | %1 %2 | %3 %4 listed")
                        .arg(row.cells.value(3), row.cells.value(3) == u"1" ? "page" : "pages")
                        .arg(listed)
                        .arg(listed == 1 ? "place" : "places");
            const QRegularExpressionMatch counted =
                QRegularExpression(QStringLiteral("and (\\d+) more, which the json report lists")).match(places);
            if (row.foldedInCell > 0) {
                // What a click opens: the places after the third, all counted.
                const int more = int(listed) - 3 + (counted.hasMatch() ? counted.captured(1).toInt() : 0);
                QVERIFY2(places.contains(QStringLiteral("%1 more places").arg(more)), qPrintable(places.left(300)));
                line += QStringLiteral(", %1 a click away").arg(listed - 3);
            }
            if (counted.hasMatch())
                line += QStringLiteral(", %1 counted").arg(counted.captured(1));
        } else {
            line += QStringLiteral(" | ") + row.cells.value(row.cssClass == u"skipped" ? 2 : 3);
        }
        got += line;
    }
    QCOMPARE(got, rows);
}

// json and jsonl write each result themselves, straight into their output:
// the bytes are those QJsonDocument gives, for any text at all.
void TstReportWriter::jsonBytes_data()
{
    QTest::addColumn<QList<CheckResult>>("results");

    QTest::newRow("the fixture") << fixture();
    QTest::newRow("empty fields, no places, a column without its line") << [] {
        QList<CheckResult> made{CheckResult(), CheckResult()};
        made[1].sources = {{QString(), 0, 7}, {QStringLiteral("p.html"), 3, 0}};
        made[1].timeMs = std::numeric_limits<qint64>::max();
        made[1].index = std::numeric_limits<int>::max();
        return made;
    }();
    QTest::newRow("every control character, quotes and backslashes") << [] {
        QString controls;
        for (char16_t unit = 0; unit < 0x20; ++unit)
            controls += QChar(unit);
        CheckResult made;
        made.url = controls + QStringLiteral("\"\\/\x7f");
        made.detail = QStringLiteral("\\u0000 \\\"");
        made.sources = {{controls, 1, 1}};
        return QList<CheckResult>{made};
    }();
    QTest::newRow("lone surrogates, at the end too, and pairs") << [] {
        CheckResult made;
        made.url = QStringView(u"\xd800x\xdc00\xdbff\xdfff\xdc00\xd800").toString();
        made.category = QStringView(u"\xd83d\xde00\xd83d").toString();
        made.detail = QStringView(u"\xdfff\xd800\xd800\xdc00").toString();
        return QList<CheckResult>{made};
    }();
    QTest::newRow("2,000 results of random hostile text") << [] {
        QRandomGenerator random(20270102);
        QList<CheckResult> made;
        for (int i = 0; i < 2000; ++i)
            made.append(hostileResult(random, i));
        return made;
    }();
}

void TstReportWriter::jsonBytes()
{
    QFETCH(QList<CheckResult>, results);

    for (const ReportFormat format : {ReportFormat::Json, ReportFormat::Jsonl}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report"));
        OutputFile out(path);
        QVERIFY2(out.open(), qPrintable(out.reason()));
        ReportWriter writer(format, {.out = &out});
        for (const CheckResult &each : results)
            writer.add(each);
        writer.finish(2.25);
        QVERIFY2(out.commit(), qPrintable(out.reason()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray expected = format == ReportFormat::Json ? jsonOracle(results, writer.summary())
                                                                 : jsonlOracle(results);
        if (bytes != expected) {
            qsizetype at = 0;
            while (at < bytes.size() && at < expected.size() && bytes.at(at) == expected.at(at))
                ++at;
            QFAIL(qPrintable(QStringLiteral("%1 differs at byte %2: %3 instead of %4")
                                 .arg(format == ReportFormat::Json ? "json" : "jsonl")
                                 .arg(at)
                                 .arg(QString::fromLatin1(bytes.mid(qMax(0, at - 40), 80).toPercentEncoding()),
                                      QString::fromLatin1(expected.mid(qMax(0, at - 40), 80).toPercentEncoding()))));
        }
    }
}

// A blocked link and a permanent redirect beside a broken link, in each
// format: the blocked one of less weight than the broken (a warning, a
// skipped case, a part of its own), the redirect with its final address.
void TstReportWriter::blockedAndRedirected_data()
{
    QTest::addColumn<ReportFormat>("format");
    QTest::addColumn<RedirectPolicy>("redirects");
    QTest::addColumn<QStringList>("expected"); // in this order in the report
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<bool>("brokenOnly");

    const RedirectPolicy ok = RedirectPolicy::Ok;
    QTest::newRow("text: the redirect only counted")
        << ReportFormat::Text << ok
        << QStringList{"docs/a.md\n  1:1 http://127.0.0.2/missing (404 not found)",
                       "Blocked, not broken: a wall against robots answered\n\ndocs/a.md\n  2:1 "
                       "http://127.0.0.2/wall (999: the site refuses robots)\n"}
        << QStringList{"Permanent redirects"} << false;
    QTest::newRow("text: the redirect listed under warn")
        << ReportFormat::Text << RedirectPolicy::Warn
        << QStringList{"Blocked, not broken", "Permanent redirects: the links should name their final addresses\n\n"
                                              "docs/b.md\n  4:2 http://127.0.0.2/old (permanent redirect to "
                                              "http://127.0.0.2/new)\n"}
        << QStringList() << false;
    QTest::newRow("junit") << ReportFormat::Junit << ok
                           << QStringList{"tests=\"3\" failures=\"1\" errors=\"0\" time=", "failures=\"1\" errors=\"0\" "
                                          "skipped=\"1\"", "<failure message=\"link http://127.0.0.2/missing: 404 not found\"",
                                          "<skipped message=\"link http://127.0.0.2/wall: 999: the site refuses robots\""}
                           << QStringList{"/old"} << false;
    QTest::newRow("sarif") << ReportFormat::Sarif << ok
                           << QStringList{"\"id\": \"broken-link\"", "\"id\": \"blocked-link\"",
                                          "\"id\": \"permanent-redirect\"", "\"brokenLinkPlaces\": 1,",
                                          "\"ruleId\": \"broken-link\", \"ruleIndex\": 0, \"level\": \"error\"",
                                          "\"ruleId\": \"blocked-link\", \"ruleIndex\": 1, \"level\": \"warning\"",
                                          "\"ruleId\": \"permanent-redirect\", \"ruleIndex\": 2, \"level\": \"note\", "
                                          "\"message\": {\"text\": \"link http://127.0.0.2/old: permanent redirect to "
                                          "http://127.0.0.2/new\"}",
                                          "\"finalUrl\": \"http://127.0.0.2/new\""}
                           << QStringList() << false;
    QTest::newRow("github") << ReportFormat::Github << ok
                            << QStringList{"::error file=sub/docs/a.md,line=1,col=1,title=broken link::",
                                           "::warning file=sub/docs/a.md,line=2,col=1,title=blocked link::link "
                                           "http://127.0.0.2/wall: 999: the site refuses robots\n",
                                           "::notice file=sub/docs/b.md,line=4,col=2,title=permanent redirect::link "
                                           "http://127.0.0.2/old: permanent redirect to http://127.0.0.2/new\n"}
                            << QStringList{"stop-commands"} << false;
    QTest::newRow("codeclimate") << ReportFormat::Codeclimate << ok
                                 << QStringList{"\"check_name\": \"broken-link\"", "\"severity\": \"major\"",
                                                "\"check_name\": \"blocked-link\"", "\"severity\": \"minor\"",
                                                "\"check_name\": \"permanent-redirect\"", "\"severity\": \"info\""}
                                 << QStringList() << false;
    QTest::newRow("markdown") << ReportFormat::Markdown << ok
                              << QStringList{"3 URLs, 1 ok, 1 broken, 0 skipped, 1 blocked in 1.50 s",
                                             "| http://127.0.0.2/missing | 404 not found |", "**Blocked**",
                                             "| http://127.0.0.2/wall | 999 other | 999: the site refuses robots |",
                                             "**Permanent redirects**",
                                             "| http://127.0.0.2/old | 200 OK | permanent redirect to "
                                             "http://127.0.0.2/new |"}
                              << QStringList() << false;
    QTest::newRow("html") << ReportFormat::Html << ok
                          << QStringList{"<li>1 blocked</li>", "<section id=\"broken\">", "<section id=\"blocked\">",
                                         "<tr class=\"blocked\">", "<section id=\"redirects\">",
                                         "permanent redirect to http://127.0.0.2/new"}
                          << QStringList() << false;
    // --broken-only lists the broken alone; the CI formats report what they always do.
    const QStringList others{"Blocked", "blocked", "Permanent redirects", "permanent redirect", "/wall", "/old"};
    QTest::newRow("text, broken only") << ReportFormat::Text << RedirectPolicy::Warn
                                       << QStringList{"http://127.0.0.2/missing (404 not found)"} << others << true;
    QTest::newRow("markdown, broken only") << ReportFormat::Markdown << ok
                                           << QStringList{"| http://127.0.0.2/missing | 404 not found |"}
                                           << QStringList{"**Blocked**", "**Permanent redirects**"} << true;
    QTest::newRow("html, broken only") << ReportFormat::Html << ok << QStringList{"<li>1 blocked</li>"}
                                       << QStringList{"<section id=\"blocked\">", "<section id=\"redirects\">"}
                                       << true;
    QTest::newRow("junit, broken only") << ReportFormat::Junit << ok << QStringList{"skipped=\"0\""}
                                        << QStringList{"<skipped"} << true;
    QTest::newRow("sarif, broken only") << ReportFormat::Sarif << ok
                                        << QStringList{"\"ruleId\": \"blocked-link\"", "\"ruleId\": \"permanent-redirect\""}
                                        << QStringList() << true;
}

void TstReportWriter::blockedAndRedirected()
{
    QFETCH(ReportFormat, format);
    QFETCH(RedirectPolicy, redirects);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QFETCH(bool, brokenOnly);

    using V = CheckResult::Verdict;
    CheckResult moved = result(2, V::Ok, 200, "OK", "http://127.0.0.2/old", "http://127.0.0.2/new", 3, {},
                               {{"docs/b.md", 4, 2}});
    moved.warnings.add(ResultWarnings::Kind::PermanentRedirect);
    const QList<CheckResult> results{
        result(0, V::Broken, 404, "not found", "http://127.0.0.2/missing", "http://127.0.0.2/missing", 1, {},
               {{"docs/a.md", 1, 1}}),
        result(1, V::Blocked, 999, "other", "http://127.0.0.2/wall", "http://127.0.0.2/wall", 2,
               "999: the site refuses robots", {{"docs/a.md", 2, 1}}),
        moved,
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report"));
    OutputFile out(path);
    QVERIFY(out.open());
    ReportWriter writer(format, {.out = &out, .brokenOnly = brokenOnly, .toolVersion = QStringLiteral("9.8.7"),
                                 .redirects = redirects});
    for (const CheckResult &each : results)
        writer.add(each);
    writer.finish(1.5);
    QVERIFY(out.commit());
    const QByteArray bytes = readTestFile(path);
    qsizetype at = 0;
    for (const QString &want : std::as_const(expected)) {
        const qsizetype found = bytes.indexOf(want.toUtf8(), at);
        QVERIFY2(found >= 0, qPrintable(want + QStringLiteral("\nnot in\n") + QString::fromUtf8(bytes.mid(at))));
        at = found + want.toUtf8().size();
    }
    for (const QString &not_ : std::as_const(absent))
        QVERIFY2(!bytes.contains(not_.toUtf8()), qPrintable(not_));
    if (format == ReportFormat::Sarif) {
        QByteArray faults;
        const int valid = validateSarif(path, &faults);
        if (valid == SarifValidatorIncomplete)
            qWarning("the SARIF schema went unchecked: %s", faults.trimmed().constData());
        else
            QVERIFY2(valid == 0, faults.constData());
    }
    if (format == ReportFormat::Codeclimate || format == ReportFormat::Sarif) {
        QJsonParseError error;
        QJsonDocument::fromJson(bytes, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    }
}

QTEST_GUILESS_MAIN(TstReportWriter)
#include "tst_reportwriter.moc"
