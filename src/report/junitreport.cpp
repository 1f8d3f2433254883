#include "report/junitreport.h"

#include "report/textreport.h"

#include <QXmlStreamWriter>

namespace {

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 3);
}

} // namespace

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
    if (summary.interrupted) {
        xml.writeStartElement(QStringLiteral("properties"));
        xml.writeEmptyElement(QStringLiteral("property"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("interrupted"));
        xml.writeAttribute(QStringLiteral("value"), QStringLiteral("true"));
        xml.writeEndElement();
    }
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

QByteArray junitDocument(const QList<CheckResult> &results, const RunSummary &summary, const QString &)
{
    return junitReport(results, summary);
}
