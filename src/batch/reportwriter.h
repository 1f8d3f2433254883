#pragma once

#include "checkoptions.h"
#include "checkresult.h"

#include <QList>

#include <cstdio>

// Writes the report to a stream in the chosen format. Text and CSV lines go
// out as each result comes (results come in input order); JSON and JUnit are
// whole documents, written at the end. The summary counts every result, also
// those --broken-only leaves out of the list.
class ReportWriter
{
public:
    ReportWriter(CheckOptions::Format format, bool brokenOnly, std::FILE *out);

    void add(const CheckResult &result);
    void finish(double seconds);

    const RunSummary &summary() const { return m_summary; }

private:
    void write(const QByteArray &bytes);

    CheckOptions::Format m_format;
    bool m_brokenOnly;
    std::FILE *m_out;
    RunSummary m_summary;
    QList<CheckResult> m_kept;
    bool m_headerWritten = false;
};
