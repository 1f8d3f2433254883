#include "reportformat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

namespace {

bool redirected(const CheckResult &result)
{
    return !result.finalUrl.isEmpty() && result.finalUrl != result.url;
}

QByteArray csvField(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 3);
}

} // namespace

QByteArray textLine(const CheckResult &result)
{
    const bool skipped = result.verdict == CheckResult::Verdict::Skipped;
    QString line = QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(verdictName(result.verdict), -7)
                       .arg(result.status > 0 ? QString::number(result.status) : QStringLiteral("-"), 3)
                       .arg(skipped ? QStringLiteral("-") : result.category, -9)
                       .arg(skipped ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(result.timeMs), 8)
                       .arg(result.url);
    if (redirected(result))
        line += QStringLiteral(" -> ") + result.finalUrl;
    if (!result.detail.isEmpty())
        line += QStringLiteral(" (") + result.detail + u')';
    return line.toUtf8() + '\n';
}

QByteArray textSummary(const RunSummary &summary)
{
    return QStringLiteral("%1 URLs: %2 ok, %3 broken, %4 skipped in %5 s\n")
        .arg(summary.total)
        .arg(summary.ok)
        .arg(summary.broken)
        .arg(summary.skipped)
        .arg(summary.seconds, 0, 'f', 2)
        .toUtf8();
}

QByteArray csvHeader()
{
    return "url,verdict,status,category,final_url,time_ms,detail,source\r\n";
}

QByteArray csvRecord(const CheckResult &result)
{
    QByteArray record;
    record += csvField(result.url) + ',';
    record += csvField(verdictName(result.verdict)) + ',';
    record += QByteArray::number(result.status) + ',';
    record += csvField(result.category) + ',';
    record += csvField(result.finalUrl) + ',';
    record += QByteArray::number(result.timeMs) + ',';
    record += csvField(result.detail) + ',';
    record += csvField(result.source) + "\r\n";
    return record;
}

QByteArray jsonReport(const QList<CheckResult> &results, const RunSummary &summary)
{
    QJsonArray list;
    for (const CheckResult &result : results)
        list.append(jsonResult(result));
    const QJsonObject counts{
        {QStringLiteral("total"), summary.total},     {QStringLiteral("ok"), summary.ok},
        {QStringLiteral("broken"), summary.broken},   {QStringLiteral("skipped"), summary.skipped},
        {QStringLiteral("seconds"), summary.seconds},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("summary"), counts}, {QStringLiteral("results"), list}})
        .toJson(QJsonDocument::Indented);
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
    return QJsonObject{
        {QStringLiteral("url"), result.url},
        {QStringLiteral("verdict"), verdictName(result.verdict)},
        {QStringLiteral("status"), result.status},
        {QStringLiteral("category"), result.category},
        {QStringLiteral("final_url"), result.finalUrl},
        {QStringLiteral("time_ms"), result.timeMs},
        {QStringLiteral("detail"), result.detail},
        {QStringLiteral("source"), result.source},
        {QStringLiteral("sources"), sources},
    };
}

QByteArray jsonlLine(const CheckResult &result)
{
    // QJsonObject sorts its keys; "index" leads, so that a line read by eye
    // starts with where the result belongs.
    const QByteArray fields = QJsonDocument(jsonResult(result)).toJson(QJsonDocument::Compact);
    return "{\"index\":" + QByteArray::number(result.index) + ',' + fields.sliced(1) + '\n';
}

QByteArray junitReport(const QList<CheckResult> &results, const RunSummary &summary)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("korvel-check"));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(summary.total));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(summary.broken));
    xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("skipped"), QString::number(summary.skipped));
    xml.writeAttribute(QStringLiteral("time"), QString::number(summary.seconds, 'f', 3));
    for (const CheckResult &result : results) {
        xml.writeStartElement(QStringLiteral("testcase"));
        xml.writeAttribute(QStringLiteral("name"), result.url);
        xml.writeAttribute(QStringLiteral("classname"), result.source);
        xml.writeAttribute(QStringLiteral("time"), seconds(result.timeMs));
        QString message = result.status > 0 ? QStringLiteral("%1 %2").arg(result.status).arg(result.category)
                                            : result.detail;
        if (result.status > 0 && !result.detail.isEmpty())
            message += QStringLiteral(": ") + result.detail;
        if (result.verdict == CheckResult::Verdict::Broken) {
            xml.writeStartElement(QStringLiteral("failure"));
            xml.writeAttribute(QStringLiteral("message"), message);
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("broken"));
            xml.writeCharacters(QString::fromUtf8(textLine(result)));
            xml.writeEndElement();
        } else if (result.verdict == CheckResult::Verdict::Skipped) {
            xml.writeStartElement(QStringLiteral("skipped"));
            xml.writeAttribute(QStringLiteral("message"), result.detail);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
