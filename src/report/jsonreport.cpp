#include "report/jsonreport.h"

#include "report/jsonbytes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// An indented document's lines, each but the first (or all) indented by
// one more level per depth, without its final line break: as it is written
// nested that deep in another.
QByteArray nested(const QJsonObject &object, int depth, bool firstLineToo)
{
    QByteArray document = QJsonDocument(object).toJson(QJsonDocument::Indented);
    document.chop(1);
    const QByteArray indent(4 * depth, ' ');
    QByteArray out;
    out.reserve(document.size() + document.count('\n') * indent.size() + indent.size());
    if (firstLineToo)
        out += indent;
    for (qsizetype from = 0;;) {
        const qsizetype end = document.indexOf('\n', from);
        out += QByteArrayView(document).sliced(from, (end < 0 ? document.size() : end) - from);
        if (end < 0)
            break;
        out += '\n';
        out += indent;
        from = end + 1;
    }
    return out;
}

} // namespace

QByteArray jsonReportStart()
{
    return "{\n    \"results\": [\n";
}

void appendJsonReportEntry(QByteArray &out, const CheckResult &result, bool first)
{
    if (!first)
        out += ",\n";
    out += "        {\n";
    appendJsonResultFields(out, result, 2);
    out += "\n        }";
}

QByteArray jsonReportEntry(const CheckResult &result, bool first)
{
    QByteArray entry;
    appendJsonReportEntry(entry, result, first);
    return entry;
}

QByteArray jsonReportEnd(const RunSummary &summary, bool anyEntry)
{
    QJsonObject counts{
        {QStringLiteral("total"), summary.total},     {QStringLiteral("ok"), summary.ok},
        {QStringLiteral("broken"), summary.broken},   {QStringLiteral("skipped"), summary.skipped},
        {QStringLiteral("seconds"), summary.seconds},
    };
    // Only where there are any: a report without them stays as it was.
    if (summary.blocked > 0)
        counts.insert(QStringLiteral("blocked"), summary.blocked);
    if (summary.permanentRedirects > 0)
        counts.insert(QStringLiteral("permanent_redirects"), summary.permanentRedirects);
    if (summary.interrupted)
        counts.insert(QStringLiteral("interrupted"), true);
    return (anyEntry ? QByteArrayLiteral("\n") : QByteArray()) + "    ],\n    \"summary\": " + nested(counts, 1, false)
           + "\n}\n";
}

QJsonObject jsonResult(const CheckResult &result)
{
    QJsonArray sources;
    for (const LinkSource &where : result.sources) {
        QJsonObject place{{QStringLiteral("source"), where.name}};
        if (where.line > 0)
            place.insert(QStringLiteral("line"), where.line);
        if (where.column > 0)
            place.insert(QStringLiteral("column"), where.column);
        sources.append(place);
    }
    QJsonObject fields{
        {QStringLiteral("url"), result.url},
        {QStringLiteral("verdict"), verdictName(result.verdict)},
        {QStringLiteral("status"), result.status},
        {QStringLiteral("category"), result.category},
        {QStringLiteral("final_url"), result.finalUrl},
        {QStringLiteral("time_ms"), result.timeMs},
        {QStringLiteral("detail"), result.detail},
        {QStringLiteral("source"), result.source},
        {QStringLiteral("sources"), sources},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings.names())},
    };
    if (const QString since = jsonFailingSince(result); !since.isEmpty())
        fields.insert(QStringLiteral("failing_since"), since);
    return fields;
}

void JsonWriter::add(const CheckResult &result)
{
    if (!listed(result))
        return;
    const bool first = !m_started;
    if (first) {
        m_started = true;
        write(jsonReportStart());
    }
    m_entry.truncate(0);
    appendJsonReportEntry(m_entry, result, first);
    write(m_entry);
}

void JsonWriter::finish(const RunSummary &summary)
{
    // The start goes out with the first result.
    if (!m_started)
        write(jsonReportStart());
    write(jsonReportEnd(summary, m_started));
}
