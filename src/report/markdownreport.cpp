#include "report/markdownreport.h"

#include "report/brokenentries.h"
#include "report/reportbytes.h"

namespace {

// Kept free at the end of the report for the line that says what was left
// out, and at the end of a row for " and N more |".
constexpr qsizetype LeftOutRoom = 1024;
constexpr qsizetype MoreRoom = 48;

QString statusText(const CheckResult &result)
{
    if (result.status <= 0)
        return QStringLiteral("-");
    return QStringLiteral("%1 %2").arg(result.status).arg(result.category);
}

QString placeText(const EntryPlace &place, const BrokenEntry &entry)
{
    const LinkSource &source = place.source;
    QString text = source.name.isEmpty() || source.name == u"argument" ? QStringLiteral("command line") : source.text();
    const QString link = linkAt(place, entry);
    if (!link.isEmpty())
        text += QStringLiteral(" (") + link + u')';
    return text;
}

QString counted(qsizetype count, const char *one, const char *many)
{
    return QString::number(count) + u' ' + QLatin1StringView(count == 1 ? one : many);
}

// The entry's row, or nothing when even its first place does not fit in
// `room` bytes; places that do not fit are counted, not shown.
QByteArray entryRow(const BrokenEntry &entry, qsizetype room)
{
    const CheckResult &first = *entry.results.first();
    QString url = markdownEscaped(entry.url);
    if (entry.fragmentLinks > 0)
        url += QStringLiteral(", with %1").arg(counted(entry.fragmentLinks, "link to one of its fragments",
                                                       "links to its fragments"));
    QByteArray row = "| ";
    appendUtf8(row, url);
    row += " | ";
    appendUtf8(row, markdownEscaped(statusText(first)));
    row += " | ";
    appendUtf8(row, markdownEscaped(first.detail));
    row += " | ";
    if (entry.places > 1)
        appendUtf8(row, counted(entry.pages, "page", "pages") + QStringLiteral(": "));
    qsizetype shown = 0;
    for (const EntryPlace &place : entry.shown) {
        QByteArray next = shown > 0 ? ", " : "";
        appendUtf8(next, markdownEscaped(placeText(place, entry)));
        if (row.size() + next.size() + MoreRoom > room)
            break;
        row += next;
        ++shown;
    }
    if (shown == 0)
        return {};
    if (shown < entry.places)
        appendUtf8(row, QStringLiteral(" and %1 more").arg(entry.places - shown));
    row += " |\n";
    return row;
}

} // namespace

QString markdownEscaped(const QString &text)
{
    // Every character that starts or ends inline markup, a table cell or an
    // HTML tag or entity. ":", "/" and "." stay, so that a URL still reads as
    // one and GitHub still links it.
    static const QString Marks = QStringLiteral("\\`*_{}[]<>()#+-!|~&\"'=");
    QString escaped;
    escaped.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f) {
            escaped += u' ';
        } else if (Marks.contains(c)) {
            escaped += u'\\';
            escaped += c;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QByteArray markdownReport(const QList<CheckResult> &results, const RunSummary &summary, bool allPlaces)
{
    QByteArray text = QStringLiteral("**korvel-check**: %1 URLs, %2 ok, %3 broken, %4 skipped in %5 s\n")
                          .arg(summary.total)
                          .arg(summary.ok)
                          .arg(summary.broken)
                          .arg(summary.skipped)
                          .arg(summary.seconds, 0, 'f', 2)
                          .toUtf8();
    if (summary.interrupted)
        text += "\n**Interrupted**: only the URLs checked before the run was stopped are listed.\n";
    const QList<BrokenEntry> entries = brokenEntries(results, allPlaces ? AllPlaces : FirstPlaces);
    if (entries.isEmpty())
        return text + "\nNo broken links.\n";
    text += "\n| URL | Status | Detail | Found on |\n|---|---|---|---|\n";
    qsizetype written = 0;
    for (const BrokenEntry &entry : entries) {
        const QByteArray row = entryRow(entry, MarkdownSizeLimit - LeftOutRoom - text.size());
        if (row.isEmpty())
            break;
        text += row;
        ++written;
    }
    if (written < entries.size()) {
        qsizetype urls = 0;
        qsizetype places = 0;
        for (qsizetype i = written; i < entries.size(); ++i) {
            urls += entries.at(i).results.size();
            places += entries.at(i).places;
        }
        text += QStringLiteral("\n**Left out**: %1 (%2, %3), to keep this report under 1 MiB, a GitHub job "
                               "summary's limit; the html and json reports list them all.\n")
                    .arg(counted(entries.size() - written, "more broken link", "more broken links"),
                         counted(urls, "URL", "URLs"), counted(places, "place", "places"))
                    .toUtf8();
    }
    return text;
}

void MarkdownWriter::add(const CheckResult &result)
{
    // The report lists only the broken; the counts are ReportWriter's.
    if (result.verdict == CheckResult::Verdict::Broken)
        m_broken.append(result);
}

void MarkdownWriter::finish(const RunSummary &summary)
{
    write(markdownReport(m_broken, summary, settings().allPlaces));
}
