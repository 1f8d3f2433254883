#pragma once

#include "report/formatwriter.h"

#include "core/checkresult.h"

#include <QByteArray>
#include <QList>
#include <QString>

// markdown: a summary line, then a GitHub-flavoured table of the broken links
// under a heading per source (for a CI job's summary or an issue). Every
// piece of text from outside is escaped, so a URL cannot add cells, links,
// HTML or formatting of its own.
QByteArray markdownReport(const QList<CheckResult> &results, const RunSummary &summary);

// Text as literal Markdown on one line: the characters of Markdown's inline
// markup backslash-escaped, line breaks and other control characters as
// spaces.
QString markdownEscaped(const QString &text);

// The Markdown report, a whole document written at the end.
QByteArray markdownDocument(const QList<CheckResult> &results, const RunSummary &summary, const QString &toolVersion);
using MarkdownWriter = DocumentWriter<markdownDocument>;
