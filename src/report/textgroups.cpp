#include "report/textgroups.h"

#include "report/resultlocation.h"

namespace {

QString why(const CheckResult &result)
{
    if (!result.detail.isEmpty())
        return result.detail;
    if (result.status > 0)
        return QStringLiteral("%1 %2").arg(result.status).arg(result.category);
    return result.category;
}

} // namespace

QByteArray textBrokenByPage(const QList<CheckResult> &broken)
{
    QString text;
    for (const SourceGroup &group : groupBySource(broken)) {
        if (group.kind == ResultLocation::Kind::Argument)
            continue; // the list above shows them as they were given
        if (text.isEmpty())
            text = QStringLiteral("\nBroken links by the page they are on:\n");
        text += group.name + u'\n';
        for (const LocatedResult &item : group.items) {
            text += QStringLiteral("  ");
            const ResultLocation &at = item.location;
            if (at.line > 0)
                text += at.column > 0 ? QStringLiteral("%1:%2 ").arg(at.line).arg(at.column)
                                      : QStringLiteral("%1 ").arg(at.line);
            text += item.result->url + QStringLiteral(" (") + why(*item.result) + QStringLiteral(")\n");
        }
    }
    return text.isEmpty() ? QByteArray() : text.toUtf8() + '\n';
}
