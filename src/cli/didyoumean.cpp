#include "cli/didyoumean.h"

#include "core/messagetext.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Edits from one word to the other, a swap of two neighbours counting as
// one (the optimal string alignment distance).
qsizetype editsBetween(QStringView a, QStringView b)
{
    const qsizetype columns = b.size() + 1;
    // Three rows: the one before last, the last and this one.
    std::vector<qsizetype> rows(std::size_t(3 * columns));
    const auto at = [&](qsizetype i, qsizetype j) -> qsizetype & {
        return rows[std::size_t((i % 3) * columns + j)];
    };
    for (qsizetype j = 0; j <= b.size(); ++j)
        at(0, j) = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        at(i, 0) = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype changed = a[i - 1] == b[j - 1] ? 0 : 1;
            qsizetype edits = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + changed});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                edits = std::min(edits, at(i - 2, j - 2) + 1);
            at(i, j) = edits;
        }
    }
    return at(a.size(), b.size());
}

} // namespace

QString closestName(QStringView given, const QStringList &names)
{
    // A long word may be mistyped twice; in a short one two edits make
    // almost any other short word.
    const qsizetype allowed = given.size() <= 4 ? 1 : 2;
    QString nearest;
    qsizetype nearestEdits = allowed + 1;
    for (const QString &name : names) {
        // Words whose lengths differ by more are further apart than that,
        // and a key read from a file may be a megabyte long.
        if (std::abs(given.size() - name.size()) > allowed)
            continue;
        const qsizetype edits = editsBetween(given, name);
        if (edits < nearestEdits) {
            nearest = name;
            nearestEdits = edits;
        }
    }
    if (!nearest.isEmpty() || given.size() < 3)
        return nearest;
    // "--rec": the start of one name only.
    QString started;
    for (const QString &name : names) {
        if (!name.startsWith(given))
            continue;
        if (!started.isEmpty())
            return QString();
        started = name;
    }
    return started;
}

QString didYouMean(QStringView given, const QStringList &names, QStringView prefix)
{
    const QString name = closestName(given, names);
    if (name.isEmpty())
        return QString();
    return QStringLiteral("\ndid you mean %1?").arg(quotedForMessage(prefix.toString() + name));
}
