#pragma once

#include "core/checkresult.h"
#include "core/resultneeds.h"

#include <QByteArray>
#include <QList>
#include <QString>

class OutputFile;

// The formats a report is written in.
enum class ReportFormat { Text, Json, Csv, Junit, Markdown, Html, Sarif, Jsonl };

// Writes the report to an output in the chosen format. Text, CSV, JSON and
// JSON Lines go out as each result comes (in the order CheckRun gives
// them), so that a large run holds none of them; JSON's summary and the
// other formats, whole documents, are written at the end. The summary counts
// every result, also those --broken-only leaves out of the list. A write that
// fails is the output's to tell (OutputFile::failed()), and the rest is not
// written.
class ReportWriter
{
public:
    // toolVersion is the program's version, which SARIF names.
    ReportWriter(ReportFormat format, bool brokenOnly, OutputFile &out, const QString &toolVersion = {});

    // What the format needs of the run's results.
    static ResultNeeds needsOf(ReportFormat format);

    void add(const CheckResult &result);
    void finish(double seconds);

    const RunSummary &summary() const { return m_summary; }

private:
    void write(const QByteArray &bytes);

    ReportFormat m_format;
    bool m_brokenOnly;
    OutputFile &m_out;
    QString m_toolVersion;
    RunSummary m_summary;
    QList<CheckResult> m_kept;
    bool m_headerWritten = false;
    QByteArray m_row; // the line being written, its capacity kept from row to row
};
