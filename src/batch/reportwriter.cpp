#include "reportwriter.h"

#include "htmlreport.h"
#include "markdownreport.h"
#include "outputfile.h"
#include "reportformat.h"
#include "sarifreport.h"
#include "textgroups.h"

ReportWriter::ReportWriter(CheckOptions::Format format, bool brokenOnly, OutputFile &out, const QString &toolVersion)
    : m_format(format)
    , m_brokenOnly(brokenOnly)
    , m_out(out)
    , m_toolVersion(toolVersion)
{
}

void ReportWriter::add(const CheckResult &result)
{
    m_summary.count(result);
    if (m_format == CheckOptions::Format::Text && result.verdict == CheckResult::Verdict::Broken)
        m_kept.append(result); // listed again by page at the end
    if (m_brokenOnly && result.verdict != CheckResult::Verdict::Broken)
        return;
    switch (m_format) {
    case CheckOptions::Format::Text:
        m_row.truncate(0);
        appendTextLine(m_row, result);
        write(m_row);
        break;
    case CheckOptions::Format::Csv:
        if (!m_headerWritten) {
            m_headerWritten = true;
            write(csvHeader());
        }
        m_row.truncate(0);
        appendCsvRecord(m_row, result);
        write(m_row);
        break;
    case CheckOptions::Format::Jsonl:
        write(jsonlLine(result));
        break;
    case CheckOptions::Format::Json: {
        const bool first = !m_headerWritten;
        if (first) {
            m_headerWritten = true;
            write(jsonReportStart());
        }
        write(jsonReportEntry(result, first));
        break;
    }
    case CheckOptions::Format::Junit:
    case CheckOptions::Format::Markdown:
    case CheckOptions::Format::Html:
    case CheckOptions::Format::Sarif:
        m_kept.append(result);
        break;
    }
}

void ReportWriter::finish(double seconds)
{
    m_summary.seconds = seconds;
    switch (m_format) {
    case CheckOptions::Format::Text:
        write(textBrokenByPage(m_kept));
        write(textSummary(m_summary));
        break;
    case CheckOptions::Format::Csv:
        if (!m_headerWritten)
            write(csvHeader());
        break;
    case CheckOptions::Format::Jsonl:
        break; // every line is a result; the exit status tells the rest
    case CheckOptions::Format::Json:
        // The start goes out with the first result.
        if (!m_headerWritten)
            write(jsonReportStart());
        write(jsonReportEnd(m_summary, m_headerWritten));
        break;
    case CheckOptions::Format::Junit:
        write(junitReport(m_kept, m_summary));
        break;
    case CheckOptions::Format::Markdown:
        write(markdownReport(m_kept, m_summary));
        break;
    case CheckOptions::Format::Html:
        write(htmlReport(m_kept, m_summary));
        break;
    case CheckOptions::Format::Sarif:
        write(sarifReport(m_kept, m_toolVersion));
        break;
    }
}

void ReportWriter::write(const QByteArray &bytes)
{
    m_out.write(bytes);
}
