#pragma once

#include "core/checkresult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// The report's formats as bytes (UTF-8). Fields and their order are the same
// in every format and documented in --help; keep them stable, scripts read
// them.

// text: "verdict status category time url [-> final] [(detail)]" and a
// line break; status "-" without an answer, time in ms.
QByteArray textLine(const CheckResult &result);
// The same line, appended to out.
void appendTextLine(QByteArray &out, const CheckResult &result);
// text: "N URLs: A ok, B broken, C skipped in S s" and a line break.
QByteArray textSummary(const RunSummary &summary);

// csv: the header record, and one record per result (RFC 4180, CR LF).
QByteArray csvHeader();
QByteArray csvRecord(const CheckResult &result);
// The same record, appended to out.
void appendCsvRecord(QByteArray &out, const CheckResult &result);

// json: {"results": [...], "summary": {...}}, indented; each result adds
// "sources", every place it was found as {"source", "line", "column"} (line
// and column only where there are such). Written as the results come: the
// start, each result (the first one without the comma the others begin
// with), and the end with the summary; the bytes are those of the one
// document QJsonDocument would give indented, which sorts its keys.
QByteArray jsonReportStart();
QByteArray jsonReportEntry(const CheckResult &result, bool first);
QByteArray jsonReportEnd(const RunSummary &summary, bool anyEntry);

// One result as the json report lists it.
QJsonObject jsonResult(const CheckResult &result);

// jsonl: one result as one line of compact JSON, the fields of json's results
// with "index" first, and a line break.
QByteArray jsonlLine(const CheckResult &result);

// junit: one testsuite, a testcase per result.
QByteArray junitReport(const QList<CheckResult> &results, const RunSummary &summary);
