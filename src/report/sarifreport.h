#pragma once

#include "report/formatwriter.h"

#include "core/checkresult.h"

#include <QByteArray>
#include <QList>
#include <QString>

// sarif: a SARIF 2.1.0 log with one run of korvel-check. Each broken link is a
// result of the rule "broken-link" at every place it was found (the file,
// line and column as a physicalLocation), so code-scanning views show it on
// its line; a URL from the command line or standard input has no location.
// interrupted: the run was stopped early, which its property says.
QByteArray sarifReport(const QList<CheckResult> &results, const QString &toolVersion, bool interrupted = false);

// The SARIF log, a whole document written at the end.
QByteArray sarifDocument(const QList<CheckResult> &results, const RunSummary &summary, const QString &toolVersion);
using SarifWriter = DocumentWriter<sarifDocument>;
