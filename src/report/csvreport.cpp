#include "report/csvreport.h"

#include "report/reportbytes.h"

namespace {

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

} // namespace

QByteArray csvHeader()
{
    return "url,verdict,status,category,final_url,time_ms,detail,source,warnings\r\n";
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
    out += ',';
    appendCsvField(out, result.warnings.join(u';'));
    out += "\r\n";
}

QByteArray csvRecord(const CheckResult &result)
{
    QByteArray record;
    appendCsvRecord(record, result);
    return record;
}

void CsvWriter::add(const CheckResult &result)
{
    if (!listed(result))
        return;
    if (!m_headerWritten) {
        m_headerWritten = true;
        write(csvHeader());
    }
    m_row.truncate(0);
    appendCsvRecord(m_row, result);
    write(m_row);
}

void CsvWriter::finish(const RunSummary &)
{
    if (!m_headerWritten)
        write(csvHeader());
}
