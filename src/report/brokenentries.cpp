#include "report/brokenentries.h"

#include <QHash>
#include <QSet>

namespace {

bool hasFoldableFragment(QStringView url)
{
    return url.startsWith(u"http://", Qt::CaseInsensitive) || url.startsWith(u"https://", Qt::CaseInsensitive)
        || url.startsWith(u"file:", Qt::CaseInsensitive);
}

// Every place of a result; one without any was found where its source says.
QList<LinkSource> placesOf(const CheckResult &result)
{
    if (!result.sources.isEmpty())
        return result.sources;
    return {LinkSource{result.source.isEmpty() ? QStringLiteral("argument") : result.source}};
}

// The command line is one "page", however its places are named.
QString pageNameOf(const LinkSource &place)
{
    return place.name.isEmpty() ? QStringLiteral("argument") : place.name;
}

} // namespace

QStringView pageOf(const QString &url)
{
    if (!hasFoldableFragment(url))
        return url;
    const qsizetype hash = url.indexOf(u'#');
    return hash < 0 ? QStringView(url) : QStringView(url).first(hash);
}

QString entryKey(const CheckResult &result)
{
    // Units that no URL, category or detail holds keep the fields apart.
    QString key;
    const QStringView page = pageOf(result.url);
    key.reserve(page.size() + result.category.size() + result.detail.size() + 16);
    key += page;
    key += u'\x1f';
    key += QString::number(int(result.verdict));
    key += u'\x1f';
    key += QString::number(result.status);
    key += u'\x1f';
    key += result.category;
    key += u'\x1f';
    key += result.detail;
    return key;
}

QList<BrokenEntry> brokenEntries(const QList<CheckResult> &results, qsizetype placesShown)
{
    QList<BrokenEntry> entries;
    QList<QSet<QString>> pagesOf; // beside each entry, while counting
    QHash<QString, qsizetype> entryOf;
    for (const CheckResult &result : results) {
        // A list of blocked links, or of permanent redirects, folds the same way.
        if (result.verdict != CheckResult::Verdict::Broken && result.verdict != CheckResult::Verdict::Blocked
            && result.warnings.isEmpty())
            continue;
        const QString key = entryKey(result);
        auto found = entryOf.constFind(key);
        if (found == entryOf.cend()) {
            found = entryOf.insert(key, entries.size());
            BrokenEntry made;
            made.url = result.url;
            entries.append(made);
            pagesOf.append(QSet<QString>());
        }
        BrokenEntry &entry = entries[*found];
        QSet<QString> &pages = pagesOf[*found];
        if (entry.results.size() == 1)
            entry.url = pageOf(entry.url).toString(); // several URLs of one page: the page
        entry.results.append(&result);
        for (const LinkSource &place : placesOf(result)) {
            ++entry.places;
            pages.insert(pageNameOf(place));
            if (entry.shown.size() < placesShown)
                entry.shown.append({&result, place});
        }
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        BrokenEntry &entry = entries[i];
        entry.pages = pagesOf.at(i).size();
        if (entry.results.size() > 1) {
            for (const CheckResult *result : std::as_const(entry.results))
                entry.fragmentLinks += result->url.size() != entry.url.size() ? 1 : 0;
        }
    }
    return entries;
}

QString linkAt(const EntryPlace &place, const BrokenEntry &entry)
{
    const QString &url = place.result->url;
    if (!place.source.written.isEmpty() && place.source.written != url)
        return place.source.written;
    if (url == entry.url)
        return {};
    if (url.startsWith(entry.url) && url.at(entry.url.size()) == u'#')
        return url.mid(entry.url.size());
    return url;
}
