#include "report/markdownreport.h"

#include "core/brokenreason.h"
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

namespace {

// A table of the entries of `results` under `heading`, rows while they fit
// under the report's limit; the rows of the entries left out are counted.
void appendTable(QByteArray &text, const QByteArray &heading, const QList<CheckResult> &results, bool allPlaces,
                 qsizetype &leftOutUrls, qsizetype &leftOutPlaces, qsizetype &leftOutEntries)
{
    const QList<BrokenEntry> entries = brokenEntries(results, allPlaces ? AllPlaces : FirstPlaces);
    if (entries.isEmpty())
        return;
    // Once a row did not fit, no later table starts.
    qsizetype written = 0;
    if (leftOutEntries == 0) {
        text += heading + "\n| URL | Status | Detail | Found on |\n|---|---|---|---|\n";
        for (const BrokenEntry &entry : entries) {
            const QByteArray row = entryRow(entry, MarkdownSizeLimit - LeftOutRoom - text.size());
            if (row.isEmpty())
                break;
            text += row;
            ++written;
        }
    }
    for (qsizetype i = written; i < entries.size(); ++i) {
        leftOutUrls += entries.at(i).results.size();
        leftOutPlaces += entries.at(i).places;
    }
    leftOutEntries += entries.size() - written;
}

} // namespace

QByteArray markdownReport(const QList<CheckResult> &results, const RunSummary &summary, bool allPlaces)
{
    QByteArray text = QStringLiteral("**korvel-check**: %1 URLs, %2 ok, %3 broken, %4 skipped%5 in %6 s\n")
                          .arg(summary.total)
                          .arg(summary.ok)
                          .arg(summary.broken)
                          .arg(summary.skipped)
                          .arg(summary.blocked > 0 ? QStringLiteral(", %1 blocked").arg(summary.blocked) : QString())
                          .arg(summary.seconds, 0, 'f', 2)
                          .toUtf8();
    if (summary.interrupted)
        text += "\n**Interrupted**: only the URLs checked before the run was stopped are listed.\n";
    QList<CheckResult> broken;
    QList<CheckResult> blocked;
    QList<CheckResult> redirected;
    for (const CheckResult &result : results) {
        if (result.verdict == CheckResult::Verdict::Broken) {
            broken.append(result);
            continue;
        }
        if (result.verdict == CheckResult::Verdict::Blocked)
            blocked.append(result);
        if (result.warnings.has(ResultWarnings::Kind::PermanentRedirect)) {
            CheckResult moved = result;
            moved.detail = permanentRedirectDetail(result);
            redirected.append(std::move(moved));
        }
    }
    qsizetype urls = 0;
    qsizetype places = 0;
    qsizetype entries = 0;
    if (broken.isEmpty())
        text += "\nNo broken links.\n";
    else
        appendTable(text, "", broken, allPlaces, urls, places, entries);
    appendTable(text, "\n**Blocked**: a wall against robots answered, not counted as broken.\n", blocked, allPlaces,
                urls, places, entries);
    appendTable(text, "\n**Permanent redirects**: the links should name their final addresses.\n", redirected,
                allPlaces, urls, places, entries);
    if (entries > 0) {
        text += QStringLiteral("\n**Left out**: %1 (%2, %3), to keep this report under 1 MiB, a GitHub job "
                               "summary's limit; the html and json reports list them all.\n")
                    .arg(counted(entries, "more broken link", "more broken links"), counted(urls, "URL", "URLs"),
                         counted(places, "place", "places"))
                    .toUtf8();
    }
    return text;
}

void MarkdownWriter::add(const CheckResult &result)
{
    // The report lists only the broken, the blocked and the permanent
    // redirects; the counts are ReportWriter's.
    if (result.verdict == CheckResult::Verdict::Broken
        || (listed(result) && (result.verdict == CheckResult::Verdict::Blocked || !result.warnings.isEmpty())))
        m_broken.append(result);
}

void MarkdownWriter::finish(const RunSummary &summary)
{
    write(markdownReport(m_broken, summary, settings().allPlaces));
}
