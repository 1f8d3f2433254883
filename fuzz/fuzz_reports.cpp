// The reports for people over hostile text: URLs, details and sources as a
// page or a server may make them. Properties: escaped HTML text holds no
// markup character and only our own entities; escaped Markdown text reads
// back through cmark-gfm, in a table cell, as the very text; the HTML page
// is written whole, the SARIF log is JSON with one result per
// place of a broken link, and GitHub's workflow commands are ours alone: no
// text makes a line the runner would take for a command of its own.

#include "core/outputfile.h"
#include "fuzzcheck.h"
#include "report/folderpaths.h"
#include "report/githubreport.h"
#include "report/htmlreport.h"
#include "report/markdownreport.h"
#include "report/sarifreport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace {

QString cellText(const QByteArray &markdown)
{
    static const bool registered = (cmark_gfm_core_extensions_ensure_registered(), true);
    (void)registered;
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension("table"));
    cmark_parser_feed(parser, markdown.constData(), size_t(markdown.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    // document > table > header row, body row > cell
    QString text;
    cmark_node *table = cmark_node_first_child(document);
    FUZZ_CHECK(table && QByteArrayView(cmark_node_get_type_string(table)) == "table");
    FUZZ_CHECK(cmark_node_next(table) == nullptr);
    cmark_node *row = cmark_node_next(cmark_node_first_child(table));
    FUZZ_CHECK(row && cmark_node_next(row) == nullptr);
    cmark_node *cell = cmark_node_first_child(row);
    FUZZ_CHECK(cell && cmark_node_next(cell) == nullptr);
    cmark_iter *iter = cmark_iter_new(cell);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        cmark_node *node = cmark_iter_get_node(iter);
        FUZZ_CHECK(cmark_node_get_type(node) == CMARK_NODE_TEXT || node == cell);
        if (event == CMARK_EVENT_ENTER && cmark_node_get_type(node) == CMARK_NODE_TEXT)
            text += QString::fromUtf8(cmark_node_get_literal(node));
    }
    cmark_iter_free(iter);
    cmark_node_free(document);
    return text;
}

// The cell's text as Markdown gives it back: control characters as spaces, blanks around it dropped.
QString expectedCell(const QString &text)
{
    QString expected = text;
    for (QChar &c : expected) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    qsizetype start = 0;
    qsizetype end = expected.size();
    while (start < end && expected.at(start) == u' ')
        ++start;
    while (end > start && expected.at(end - 1) == u' ')
        --end;
    return expected.mid(start, end - start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const QString html = htmlEscaped(text);
    for (const char c : {'<', '>', '"', '\''})
        FUZZ_CHECK(!html.contains(QLatin1Char(c)));
    for (qsizetype at = html.indexOf(u'&'); at >= 0; at = html.indexOf(u'&', at + 1)) {
        const QStringView rest = QStringView(html).sliced(at);
        FUZZ_CHECK(rest.startsWith(u"&amp;") || rest.startsWith(u"&lt;") || rest.startsWith(u"&gt;")
                   || rest.startsWith(u"&quot;") || rest.startsWith(u"&#39;"));
    }

    const QString cell = markdownEscaped(text);
    FUZZ_CHECK(cellText(("| x |\n|---|\n| " + cell + " |\n").toUtf8()) == expectedCell(text));

    // Fields of several results, split at the byte 0x1f.
    QList<CheckResult> results;
    const QStringList fields = text.split(QChar(0x1f));
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3) {
        CheckResult result;
        result.url = fields.at(i);
        result.detail = fields.at(i + 1);
        result.source = fields.at(i + 2);
        result.sources = {{fields.at(i + 2), int(i % 7), int(i % 5)}, {fields.at(i), 1, 1}};
        result.verdict = CheckResult::Verdict(i / 3 % 3);
        results.append(result);
    }
    int broken = 0;
    RunSummary summary;
    for (const CheckResult &result : std::as_const(results)) {
        summary.count(result);
        broken += result.verdict == CheckResult::Verdict::Broken ? 1 : 0;
    }
    // The html report is written as the run gives out results, into a
    // file: one page, whole, whatever the text.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.html"));
    OutputFile out(path);
    FUZZ_CHECK(out.open());
    HtmlWriter writer({.out = &out});
    for (const CheckResult &result : std::as_const(results))
        writer.add(result);
    writer.finish(summary);
    FUZZ_CHECK(out.commit());
    QFile written(path);
    FUZZ_CHECK(written.open(QIODevice::ReadOnly));
    const QByteArray page = written.readAll();
    FUZZ_CHECK(page.startsWith("<!DOCTYPE html>\n") && page.endsWith("</html>\n"));
    const FolderPaths here = FolderPaths::currentFolder();
    const QJsonDocument sarif = QJsonDocument::fromJson(sarifReport(results, here, QStringLiteral("1.0")));
    FUZZ_CHECK(sarif[u"runs"][0][u"results"].toArray().size() == 2 * broken); // a result per place
    // Every line that reads as a command is one of ours, the fence's lines
    // included; no line holds a CR.
    const QString token = QStringLiteral("f0e1d2c3b4a5968778695a4b3c2d1e0f");
    const QString commands = QString::fromUtf8(githubReport(results, summary, here, token));
    bool fenced = false;
    for (const QString &line : commands.split(u'\n')) {
        FUZZ_CHECK(!line.contains(u'\r'));
        if (fenced) {
            fenced = line != QStringLiteral("::") + token + QStringLiteral("::");
            continue;
        }
        if (!line.trimmed().startsWith(QStringLiteral("::")))
            continue;
        FUZZ_CHECK(line.startsWith(QStringLiteral("::error ")) || line.startsWith(QStringLiteral("::notice "))
                   || line == QStringLiteral("::stop-commands::") + token);
        fenced = line.startsWith(QStringLiteral("::stop-commands::"));
    }
    FUZZ_CHECK(!fenced);
    markdownReport(results, summary);
    return 0;
}
