#include "resultlocation.h"

#include <QHash>

namespace {

bool isWebAddress(const QString &text)
{
    return text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

// "NAME:LINE" with LINE a positive number; anything else is a name alone.
ResultLocation parseSource(const QString &source)
{
    ResultLocation location;
    if (source.isEmpty() || source == u"argument")
        return location;
    if (isWebAddress(source)) {
        location.kind = ResultLocation::Kind::WebPage;
        location.where = source;
        return location;
    }
    location.kind = ResultLocation::Kind::File;
    location.where = source;
    const qsizetype colon = source.lastIndexOf(u':');
    if (colon > 0) {
        bool ok = false;
        const int line = QStringView(source).sliced(colon + 1).toInt(&ok);
        if (ok && line > 0) {
            location.where = source.left(colon);
            location.line = line;
        }
    }
    if (location.line > 0 && location.where == u"stdin")
        location.kind = ResultLocation::Kind::Stdin;
    return location;
}

} // namespace

QString ResultLocation::text() const
{
    if (kind == Kind::Argument)
        return QStringLiteral("argument");
    QString shown = where;
    if (line > 0)
        shown += u':' + QString::number(line);
    if (line > 0 && column > 0)
        shown += u':' + QString::number(column);
    return shown;
}

QString ResultLocation::group() const
{
    return kind == Kind::Argument ? QStringLiteral("command line") : where;
}

QList<ResultLocation> resultLocations(const CheckResult &result)
{
    return {parseSource(result.source)};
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
