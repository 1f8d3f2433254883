#pragma once

#include "report/foldedresults.h"
#include "report/formatwriter.h"

#include "core/checkresult.h"

#include <QByteArray>
#include <QList>
#include <QString>

// html: one self-contained page that opens on what is broken. First the
// summary, then a row per broken link (report/brokenentries: a URL broken on
// many pages is one row with its page count and first places, the other
// places a click away; links to fragments of a missing page are the page's
// row), the blocked links and the permanent redirects (their final
// addresses) the same way where there are any, then the skipped and the ok
// links, each a click away, a row per page
// (the links to its fragments folded in) with where it was first found. A
// small inline script sorts a table by the column header clicked. Nothing is
// loaded from elsewhere (its Content-Security-Policy forbids it), and with
// scripts off the page reads the same, unsorted.
//
// It stays small on a large site: the places of a broken link are listed up
// to HtmlPlacesListed (every one with allPlaces), and of the other links
// only the first. The writer holds the broken results and a row per page of
// the others, not every place.
inline constexpr qsizetype HtmlPlacesListed = 1000;

// Text for an HTML text node or a quoted attribute: & < > " ' escaped.
QString htmlEscaped(const QString &text);

// The HTML report, written at the end.
class HtmlWriter : public FormatWriter
{
public:
    using FormatWriter::FormatWriter;
    void add(const CheckResult &result) override;
    void finish(const RunSummary &summary) override;

private:
    // A table of entries (brokenEntries()), under its heading; `none` is
    // said where there are none, or the section is left out when it is empty.
    void writeEntries(const QList<CheckResult> &results, const char *id, const QString &title, const char *none);
    void writeFolded(const FoldedResults &rows, CheckResult::Verdict verdict);

    QList<CheckResult> m_broken;
    QList<CheckResult> m_blocked;
    QList<CheckResult> m_redirected; // permanent redirects, each with its final address as why
    FoldedResults m_skipped;
    FoldedResults m_ok;
    QByteArray m_bytes; // what is being written, its capacity kept from piece to piece
};
