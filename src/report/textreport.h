#pragma once

#include "core/checkresult.h"
#include "report/formatwriter.h"
#include "report/textstyle.h"

#include <QByteArray>
#include <QList>

// Fields and their order are the same in every format and documented in
// --help; keep them stable, scripts read them.

// text --verbose: "verdict status category time url [-> final] [(detail)]"
// and a line break; status "-" without an answer, time in ms.
QByteArray textLine(const CheckResult &result);
// The same line, appended to out, its verdict in the style's paint.
void appendTextLine(QByteArray &out, const CheckResult &result, const TextStyle &style = TextStyle());

// The text report, for people: the broken links under the page or file that
// holds them (textBrokenList()), written at the end; then, the same way
// under a heading of their own, the blocked ones, and with --redirects warn
// the permanent redirects with their final addresses, then the flaky ones, a
// line each. With --verbose first
// a line per listed result as it comes. The run's summary is not the
// report's: it goes to standard error (textSummary()).
class TextWriter : public FormatWriter
{
public:
    explicit TextWriter(const Settings &settings);
    void add(const CheckResult &result) override;
    void finish(const RunSummary &summary) override;

private:
    TextStyle m_style;
    QList<CheckResult> m_broken; // listed by page at the end
    QList<CheckResult> m_blocked;
    QList<CheckResult> m_redirected; // --redirects warn: each with why, its final address
    QList<CheckResult> m_flaky;  // failing, not yet as often as --fail-after asks: listed after them
    QByteArray m_row;            // the line being written, its capacity kept from line to line
    bool m_anyLine = false;      // a line went out as its result came
};
