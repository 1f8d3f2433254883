#include "reportwriter.h"

#include "reportformat.h"

ReportWriter::ReportWriter(CheckOptions::Format format, bool brokenOnly, std::FILE *out)
    : m_format(format)
    , m_brokenOnly(brokenOnly)
    , m_out(out)
{
}

void ReportWriter::add(const CheckResult &result)
{
    m_summary.count(result);
    if (m_brokenOnly && result.verdict != CheckResult::Verdict::Broken)
        return;
    switch (m_format) {
    case CheckOptions::Format::Text:
        write(textLine(result));
        break;
    case CheckOptions::Format::Csv:
        if (!m_headerWritten) {
            m_headerWritten = true;
            write(csvHeader());
        }
        write(csvRecord(result));
        break;
    case CheckOptions::Format::Json:
    case CheckOptions::Format::Junit:
        m_kept.append(result);
        break;
    }
}

void ReportWriter::finish(double seconds)
{
    m_summary.seconds = seconds;
    switch (m_format) {
    case CheckOptions::Format::Text:
        write(textSummary(m_summary));
        break;
    case CheckOptions::Format::Csv:
        if (!m_headerWritten)
            write(csvHeader());
        break;
    case CheckOptions::Format::Json:
        write(jsonReport(m_kept, m_summary));
        break;
    case CheckOptions::Format::Junit:
        write(junitReport(m_kept, m_summary));
        break;
    }
    std::fflush(m_out);
}

void ReportWriter::write(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
}
