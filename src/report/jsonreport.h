#pragma once

#include "core/checkresult.h"
#include "report/formatwriter.h"

#include <QByteArray>
#include <QJsonObject>

// Fields and their order are the same in every format and documented in
// --help; keep them stable, scripts read them.

// json: {"results": [...], "summary": {...}}, indented; each result adds
// "sources", every place it was found as {"source", "line", "column"} (line
// and column only where there are such). Written as the results come: the
// start, each result (the first one without the comma the others begin
// with), and the end with the summary; the bytes are those of the one
// document QJsonDocument would give indented, which sorts its keys.
QByteArray jsonReportStart();
QByteArray jsonReportEntry(const CheckResult &result, bool first);
void appendJsonReportEntry(QByteArray &out, const CheckResult &result, bool first);
QByteArray jsonReportEnd(const RunSummary &summary, bool anyEntry);

// One result as the json report lists it, as a tree of values: what the
// bytes of jsonReportEntry() and jsonlLine() are held to.
QJsonObject jsonResult(const CheckResult &result);

// The JSON report, written as the results come: the start with the first,
// each result, then the end with the summary.
class JsonWriter : public FormatWriter
{
public:
    using FormatWriter::FormatWriter;
    void add(const CheckResult &result) override;
    void finish(const RunSummary &summary) override;

private:
    bool m_started = false;
    QByteArray m_entry; // the entry being written, its capacity kept from entry to entry
};
