#include "report/textgroups.h"

#include "core/brokenreason.h"
#include "report/brokenentries.h"
#include "report/reportbytes.h"
#include "report/resultlocation.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

using Paint = TextStyle::Paint;

QString counted(qsizetype count, const char *one, const char *many)
{
    return QLocale(QLocale::English).toString(count) + u' ' + QLatin1StringView(count == 1 ? one : many);
}

void appendWhy(QByteArray &out, const TextStyle &style, const CheckResult &result)
{
    out += " (";
    style.append(out, brokenDetail(result), Paint::Broken);
    if (result.failingSince.isValid()) {
        out += ", failing since ";
        appendUtf8(out, result.failingSince.toUTC().toString(Qt::ISODate));
    }
    out += ')';
}

void appendPadded(QByteArray &out, const TextStyle &style, const QString &text, Paint paint, qsizetype width)
{
    style.append(out, text, paint);
    appendPadding(out, width - text.size());
}

// Every place of a result: its sources (shared, not copied), or where it
// was first found.
QList<LinkSource> placesOf(const CheckResult &result)
{
    if (!result.sources.isEmpty())
        return result.sources;
    return {LinkSource{result.source.isEmpty() ? QStringLiteral("argument") : result.source}};
}

// One place on a page.
struct PagePlace
{
    const CheckResult *result = nullptr;
    ResultLocation location;
    QString written;
};

// A page or file and the broken links on it, in line order.
void appendPage(QByteArray &out, const TextStyle &style, const QString &name, QList<PagePlace> places)
{
    std::stable_sort(places.begin(), places.end(), [](const PagePlace &a, const PagePlace &b) {
        return std::pair(a.location.line, a.location.column) < std::pair(b.location.line, b.location.column);
    });
    qsizetype width = 0;
    for (const PagePlace &place : std::as_const(places))
        width = std::max(width, place.location.lineAndColumn().size());
    style.append(out, name, Paint::Strong);
    out += '\n';
    for (const PagePlace &place : std::as_const(places)) {
        const QString &url = place.result->url;
        out += "  ";
        if (width > 0) {
            appendPadded(out, style, place.location.lineAndColumn(), Paint::Place, width);
            out += ' ';
        }
        style.append(out, place.written.isEmpty() ? url : place.written);
        if (!place.written.isEmpty() && place.written != url) {
            out += ' ';
            style.append(out, QStringLiteral("-> ") + url, Paint::Faint);
        }
        appendWhy(out, style, *place.result);
        out += '\n';
    }
}

// A fault on many pages, once, with the places brokenEntries() gave it.
void appendRepeated(QByteArray &out, const TextStyle &style, const BrokenEntry &entry)
{
    style.append(out, entry.url, Paint::Strong);
    appendWhy(out, style, *entry.results.first());
    out += ", on ";
    appendUtf8(out, counted(entry.pages, "page", "pages"));
    out += '\n';
    const qsizetype shown = entry.shown.size();
    QStringList places;
    qsizetype width = 0;
    for (qsizetype i = 0; i < shown; ++i) {
        places.append(locationOf(entry.shown.at(i).source).text());
        width = std::max(width, places.last().size());
    }
    for (qsizetype i = 0; i < shown; ++i) {
        const QString link = linkAt(entry.shown.at(i), entry);
        out += "  ";
        appendPadded(out, style, places.at(i), Paint::Place, link.isEmpty() ? 0 : width);
        if (!link.isEmpty()) {
            out += ' ';
            style.append(out, link);
        }
        out += '\n';
    }
    if (const qsizetype more = entry.places - shown; more > 0) {
        out += "  ";
        style.append(out, QStringLiteral("and %1 (--all-places lists them)")
                              .arg(counted(more, "more place", "more places")), Paint::Faint);
        out += '\n';
    }
}

} // namespace

QByteArray textBrokenList(const QList<CheckResult> &broken, const TextStyle &style, bool allPlaces)
{
    // A fault on many pages shows its first places; one on few pages, all
    // of them, taken from its results.
    const QList<BrokenEntry> entries = brokenEntries(broken, allPlaces ? AllPlaces : FirstPlaces);
    QList<std::pair<QString, QList<PagePlace>>> pages;
    QHash<QString, qsizetype> pageIndex;
    for (const BrokenEntry &entry : entries) {
        if (entry.pages > FewPages)
            continue;
        for (const CheckResult *result : entry.results) {
            for (const LinkSource &source : placesOf(*result)) {
                const ResultLocation location = locationOf(source);
                const QString name = location.group();
                auto found = pageIndex.constFind(name);
                if (found == pageIndex.cend()) {
                    found = pageIndex.insert(name, pages.size());
                    pages.append({name, {}});
                }
                pages[*found].second.append({result, location, source.written});
            }
        }
    }
    QByteArray out;
    const auto part = [&out] {
        if (!out.isEmpty())
            out += '\n';
    };
    for (const auto &[name, places] : std::as_const(pages)) {
        part();
        appendPage(out, style, name, places);
    }
    for (const BrokenEntry &entry : entries) {
        if (entry.pages <= FewPages)
            continue;
        part();
        appendRepeated(out, style, entry);
    }
    return out;
}
