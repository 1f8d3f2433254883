#include "report/reportwriter.h"

#include "report/htmlreport.h"
#include "report/markdownreport.h"
#include "core/outputfile.h"
#include "report/reportformat.h"
#include "report/sarifreport.h"
#include "report/textgroups.h"

ReportWriter::ReportWriter(ReportFormat format, bool brokenOnly, OutputFile &out, const QString &toolVersion)
    : m_format(format)
    , m_brokenOnly(brokenOnly)
    , m_out(out)
    , m_toolVersion(toolVersion)
{
}

ResultNeeds ReportWriter::needsOf(ReportFormat format)
{
    ResultNeeds needs;
    switch (format) {
    case ReportFormat::Text:
        needs.brokenPlaces = true; // the broken links again, by the page that holds them
        break;
    case ReportFormat::Jsonl:
        needs.completionOrder = true;
        needs.everyPlace = true;
        break;
    case ReportFormat::Json:
    case ReportFormat::Markdown:
    case ReportFormat::Html:
    case ReportFormat::Sarif:
        needs.everyPlace = true;
        break;
    case ReportFormat::Csv:
    case ReportFormat::Junit:
        break; // each URL where it was first found
    }
    return needs;
}

void ReportWriter::add(const CheckResult &result)
{
    m_summary.count(result);
    if (m_format == ReportFormat::Text && result.verdict == CheckResult::Verdict::Broken)
        m_kept.append(result); // listed again by page at the end
    if (m_brokenOnly && result.verdict != CheckResult::Verdict::Broken)
        return;
    switch (m_format) {
    case ReportFormat::Text:
        m_row.truncate(0);
        appendTextLine(m_row, result);
        write(m_row);
        break;
    case ReportFormat::Csv:
        if (!m_headerWritten) {
            m_headerWritten = true;
            write(csvHeader());
        }
        m_row.truncate(0);
        appendCsvRecord(m_row, result);
        write(m_row);
        break;
    case ReportFormat::Jsonl:
        write(jsonlLine(result));
        break;
    case ReportFormat::Json: {
        const bool first = !m_headerWritten;
        if (first) {
            m_headerWritten = true;
            write(jsonReportStart());
        }
        write(jsonReportEntry(result, first));
        break;
    }
    case ReportFormat::Junit:
    case ReportFormat::Markdown:
    case ReportFormat::Html:
    case ReportFormat::Sarif:
        m_kept.append(result);
        break;
    }
}

void ReportWriter::finish(double seconds)
{
    m_summary.seconds = seconds;
    switch (m_format) {
    case ReportFormat::Text:
        write(textBrokenByPage(m_kept));
        write(textSummary(m_summary));
        break;
    case ReportFormat::Csv:
        if (!m_headerWritten)
            write(csvHeader());
        break;
    case ReportFormat::Jsonl:
        break; // every line is a result; the exit status tells the rest
    case ReportFormat::Json:
        // The start goes out with the first result.
        if (!m_headerWritten)
            write(jsonReportStart());
        write(jsonReportEnd(m_summary, m_headerWritten));
        break;
    case ReportFormat::Junit:
        write(junitReport(m_kept, m_summary));
        break;
    case ReportFormat::Markdown:
        write(markdownReport(m_kept, m_summary));
        break;
    case ReportFormat::Html:
        write(htmlReport(m_kept, m_summary));
        break;
    case ReportFormat::Sarif:
        write(sarifReport(m_kept, m_toolVersion));
        break;
    }
}

void ReportWriter::write(const QByteArray &bytes)
{
    m_out.write(bytes);
}
