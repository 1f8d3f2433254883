#pragma once

#include "core/checkresult.h"
#include "report/formatwriter.h"

#include <QByteArray>
#include <QList>

// Fields and their order are the same in every format and documented in
// --help; keep them stable, scripts read them.

// text: "verdict status category time url [-> final] [(detail)]" and a
// line break; status "-" without an answer, time in ms.
QByteArray textLine(const CheckResult &result);
// The same line, appended to out.
void appendTextLine(QByteArray &out, const CheckResult &result);
// text: "N URLs: A ok, B broken, C skipped in S s" and a line break.
QByteArray textSummary(const RunSummary &summary);

// The text report: a line per listed result as it comes, then the broken
// links again under the page or file that holds them, and the summary.
class TextWriter : public FormatWriter
{
public:
    using FormatWriter::FormatWriter;
    void add(const CheckResult &result) override;
    void finish(const RunSummary &summary) override;

private:
    QList<CheckResult> m_broken; // listed again by page at the end
    QByteArray m_row;            // the line being written, its capacity kept from line to line
};
