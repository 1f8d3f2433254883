#include "mend/unifieddiff.h"

#include <QList>

#include <algorithm>

namespace {

constexpr qsizetype Context = 3;

// The lines of a text, each with its LF (none on a last line without one).
QList<QByteArrayView> linesOf(const QByteArray &text)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines.append(QByteArrayView(text).sliced(start, next - start));
        start = next;
    }
    return lines;
}

void appendLine(QByteArray &out, char mark, QByteArrayView line)
{
    out += mark;
    out += line;
    if (!line.endsWith('\n'))
        out += "\n\\ No newline at end of file\n";
}

} // namespace

QByteArray unifiedDiff(const QString &path, const QByteArray &before, const QByteArray &after)
{
    const QList<QByteArrayView> old = linesOf(before);
    const QList<QByteArrayView> now = linesOf(after);
    if (old.size() != now.size() || before == after)
        return {};
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < old.size(); ++i) {
        if (old.at(i) != now.at(i))
            changed.append(i);
    }
    const QByteArray name = path.toUtf8();
    QByteArray out = "--- a/" + name + "\n+++ b/" + name + '\n';
    for (qsizetype first = 0; first < changed.size();) {
        // A hunk takes every change whose context touches the one before.
        qsizetype last = first;
        while (last + 1 < changed.size() && changed.at(last + 1) - changed.at(last) <= 2 * Context + 1)
            ++last;
        const qsizetype from = std::max<qsizetype>(0, changed.at(first) - Context);
        const qsizetype to = std::min(old.size(), changed.at(last) + Context + 1);
        const QByteArray range = QByteArray::number(from + 1) + ',' + QByteArray::number(to - from);
        out += "@@ -" + range + " +" + range + " @@\n";
        for (qsizetype i = from; i < to; ++i) {
            if (old.at(i) == now.at(i)) {
                appendLine(out, ' ', old.at(i));
            } else {
                appendLine(out, '-', old.at(i));
                appendLine(out, '+', now.at(i));
            }
        }
        first = last + 1;
    }
    return out;
}
