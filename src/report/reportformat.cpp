#include "report/reportformat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

#include <charconv>

namespace {

bool redirected(const CheckResult &result)
{
    return !result.finalUrl.isEmpty() && result.finalUrl != result.url;
}

// Appends text as UTF-8. Report fields are nearly always ASCII, which is
// copied unit by unit; the rest of a field from its first other character is
// left to Qt's encoder, so the bytes are those of QString::toUtf8().
void appendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *to = out.data() + start;
    const char16_t *from = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (from[i] >= 0x80) {
            out.truncate(start + i);
            out += text.sliced(i).toUtf8();
            return;
        }
        to[i] = char(from[i]);
    }
}

void appendPadding(QByteArray &out, qsizetype count)
{
    if (count > 0)
        out.append(count, ' ');
}

// Appends a decimal number, right-aligned in width characters.
template<typename Number>
void appendNumber(QByteArray &out, Number value, qsizetype width = 0)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    Q_UNUSED(error);
    appendPadding(out, width - (end - digits));
    out.append(digits, end - digits);
}

// Appends one CSV field (RFC 4180): quoted, with its quotes doubled, when it
// holds a comma, a quote or a line break.
void appendCsvField(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    // Nearly every field is ASCII and needs no quotes: one pass copies it
    // and finds out.
    out.resize(start + text.size());
    {
        char *copy = out.data() + start;
        const char16_t *from = text.utf16();
        bool plain = true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = from[i];
            plain &= c < 0x80 && c != u'"' && c != u',' && c != u'\n' && c != u'\r';
            copy[i] = char(c);
        }
        if (plain)
            return;
    }
    out.truncate(start);
    appendUtf8(out, text);
    const qsizetype end = out.size();
    qsizetype quotes = 0;
    bool special = false;
    for (qsizetype i = start; i < end; ++i) {
        const char c = out.at(i);
        if (c == '"')
            ++quotes;
        special = special || c == '"' || c == ',' || c == '\n' || c == '\r';
    }
    if (!special)
        return;
    out.resize(end + quotes + 2);
    char *bytes = out.data();
    qsizetype to = out.size();
    bytes[--to] = '"';
    for (qsizetype from = end; from-- > start;) {
        bytes[--to] = bytes[from];
        if (bytes[from] == '"')
            bytes[--to] = '"';
    }
    bytes[--to] = '"';
}

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 3);
}

} // namespace

void appendTextLine(QByteArray &out, const CheckResult &result)
{
    // Widths count UTF-16 units, as QString::arg pads.
    const bool skipped = result.verdict == CheckResult::Verdict::Skipped;
    const QString verdict = verdictName(result.verdict);
    appendUtf8(out, verdict);
    appendPadding(out, 7 - verdict.size());
    out += ' ';
    if (result.status > 0)
        appendNumber(out, result.status, 3);
    else
        out += "  -";
    out += ' ';
    if (skipped) {
        out += "-        ";
    } else {
        appendUtf8(out, result.category);
        appendPadding(out, 9 - result.category.size());
    }
    out += ' ';
    if (skipped) {
        out += "       -";
    } else {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, result.timeMs);
        Q_UNUSED(error);
        appendPadding(out, 8 - (end - digits) - 3);
        out.append(digits, end - digits);
        out += " ms";
    }
    out += ' ';
    appendUtf8(out, result.url);
    if (redirected(result)) {
        out += " -> ";
        appendUtf8(out, result.finalUrl);
    }
    if (!result.detail.isEmpty()) {
        out += " (";
        appendUtf8(out, result.detail);
        out += ')';
    }
    out += '\n';
}

QByteArray textLine(const CheckResult &result)
{
    QByteArray line;
    appendTextLine(line, result);
    return line;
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

void appendCsvRecord(QByteArray &out, const CheckResult &result)
{
    appendCsvField(out, result.url);
    out += ',';
    appendCsvField(out, verdictName(result.verdict));
    out += ',';
    appendNumber(out, result.status);
    out += ',';
    appendCsvField(out, result.category);
    out += ',';
    appendCsvField(out, result.finalUrl);
    out += ',';
    appendNumber(out, result.timeMs);
    out += ',';
    appendCsvField(out, result.detail);
    out += ',';
    appendCsvField(out, result.source);
    out += "\r\n";
}

QByteArray csvRecord(const CheckResult &result)
{
    QByteArray record;
    appendCsvRecord(record, result);
    return record;
}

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

QByteArray jsonReportEntry(const CheckResult &result, bool first)
{
    return (first ? QByteArray() : QByteArrayLiteral(",\n")) + nested(jsonResult(result), 2, true);
}

QByteArray jsonReportEnd(const RunSummary &summary, bool anyEntry)
{
    const QJsonObject counts{
        {QStringLiteral("total"), summary.total},     {QStringLiteral("ok"), summary.ok},
        {QStringLiteral("broken"), summary.broken},   {QStringLiteral("skipped"), summary.skipped},
        {QStringLiteral("seconds"), summary.seconds},
    };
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
