#pragma once

#include "report/formatwriter.h"

#include "core/checkresult.h"

#include <QByteArray>
#include <QList>
#include <QString>

// markdown: a summary line, then a GitHub-flavoured table of the broken
// links, a row for each (report/brokenentries: a URL broken on many pages
// is one row with its page count and first places, every place with
// allPlaces; links to fragments of a missing page are the page's row), for
// a CI job's summary or an issue. Every piece of text from outside is
// escaped, so a URL cannot add cells, links, HTML or formatting of its own.
// The report stays under MarkdownSizeLimit, what GitHub takes for a job
// summary: the rows that do not fit are left out, and a last line says how
// many.
QByteArray markdownReport(const QList<CheckResult> &results, const RunSummary &summary, bool allPlaces = false);
inline constexpr qsizetype MarkdownSizeLimit = 1024 * 1024;

// Text as literal Markdown on one line: the characters of Markdown's inline
// markup backslash-escaped, line breaks and other control characters as
// spaces.
QString markdownEscaped(const QString &text);

// The Markdown report, written at the end; it keeps only the broken results.
class MarkdownWriter : public FormatWriter
{
public:
    using FormatWriter::FormatWriter;
    void add(const CheckResult &result) override;
    void finish(const RunSummary &summary) override;

private:
    QList<CheckResult> m_broken;
};
