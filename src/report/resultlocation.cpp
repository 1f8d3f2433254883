#include "report/resultlocation.h"

#include "report/folderpaths.h"

#include <QHash>


namespace {

bool isWebAddress(const QString &text)
{
    return text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

} // namespace

ResultLocation locationOf(const LinkSource &source)
{
    ResultLocation location;
    location.where = source.name;
    location.line = source.line;
    location.column = source.column;
    if (source.name.isEmpty() || source.name == u"argument") {
        location.kind = ResultLocation::Kind::Argument;
        location.where.clear();
    } else if (source.name == u"stdin") {
        location.kind = ResultLocation::Kind::Stdin;
    } else if (isWebAddress(source.name)) {
        location.kind = ResultLocation::Kind::WebPage;
    } else {
        location.kind = ResultLocation::Kind::File;
    }
    return location;
}

QString ResultLocation::lineAndColumn() const
{
    QString place;
    appendPlace(place, line, column);
    return place.mid(1);
}


QString ResultLocation::text() const
{
    if (kind == Kind::Argument)
        return QStringLiteral("argument");
    if (line <= 0)
        return where;
    QString shown;
    shown.reserve(where.size() + 24);
    shown += where;
    appendPlace(shown, line, column);
    return shown;
}

QString ResultLocation::group() const
{
    return kind == Kind::Argument ? QStringLiteral("command line") : where;
}

QList<ResultLocation> resultLocations(const CheckResult &result)
{
    QList<ResultLocation> locations;
    locations.reserve(result.sources.size());
    for (const LinkSource &source : result.sources)
        locations.append(locationOf(source));
    if (locations.isEmpty())
        locations.append(locationOf({result.source.isEmpty() ? QStringLiteral("argument") : result.source}));
    return locations;
}

QString pathFromCurrentFolder(const QString &path)
{
    return FolderPaths::currentFolder().relative(path);
}

QList<SourceGroup> groupBySource(const QList<CheckResult> &results)
{
    QList<SourceGroup> groups;
    QHash<QString, qsizetype> indexOf;
    for (const CheckResult &result : results) {
        for (const ResultLocation &location : resultLocations(result)) {
            const QString name = location.group();
            auto found = indexOf.constFind(name);
            if (found == indexOf.cend()) {
                found = indexOf.insert(name, groups.size());
                groups.append({name, location.kind, {}});
            }
            groups[*found].items.append({&result, location});
        }
    }
    return groups;
}
