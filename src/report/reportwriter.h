#pragma once

#include "core/checkresult.h"
#include "core/resultneeds.h"
#include "report/formatwriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>


// The formats a report is written in.
enum class ReportFormat { Text, Json, Csv, Junit, Markdown, Html, Sarif, Jsonl, Github, Codeclimate };

// Writes the report to an output in the chosen format, by the format's own
// writer (see the table of formats in reportwriter.cpp). CSV, JSON, JSON
// Lines and text's --verbose lines go out as each result comes (in the order
// CheckRun gives them), so that a large run holds none of them; the other
// formats, whole documents, and text's broken links are written at the end
// (those for CI systems, sarif, github and codeclimate, keep only the broken
// results). The summary counts every result, also
// those --broken-only leaves out of the list. A write that fails is the
// output's to tell (OutputFile::failed()), and the rest is not written.
class ReportWriter
{
public:
    // settings.out is the report's output; it must outlive the writer.
    ReportWriter(ReportFormat format, const FormatWriter::Settings &settings);
    ~ReportWriter();

    // What the format needs of the run's results.
    static ResultNeeds needsOf(ReportFormat format);
    // The format of a name (--format), none for an unknown one; and every
    // name, in the order --help lists them.
    static std::optional<ReportFormat> formatNamed(QStringView name);
    static QStringList formatNames();

    void add(const CheckResult &result);
    // interrupted: the run was stopped early, which every format but csv says.
    void finish(double seconds, bool interrupted = false);

    const RunSummary &summary() const { return m_summary; }

private:
    std::unique_ptr<FormatWriter> m_writer;
    RunSummary m_summary;
};
