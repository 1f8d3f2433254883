#pragma once

#include "report/formatwriter.h"

#include "core/checkresult.h"

#include <QByteArray>
#include <QList>
#include <QString>

// html: one self-contained page — the summary, then the results under a
// heading per source, with links to the URLs. Verdict check boxes filter the
// rows with CSS alone; a small inline script sorts a table by the column
// header clicked. Nothing is loaded from elsewhere (its Content-Security-Policy
// forbids it), and with scripts off the page reads the same, unsorted.
QByteArray htmlReport(const QList<CheckResult> &results, const RunSummary &summary);

// Text for an HTML text node or a quoted attribute: & < > " ' escaped.
QString htmlEscaped(const QString &text);

// The HTML report, a whole document written at the end.
QByteArray htmlDocument(const QList<CheckResult> &results, const RunSummary &summary, const QString &toolVersion);
using HtmlWriter = DocumentWriter<htmlDocument>;
