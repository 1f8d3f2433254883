#include "inputs/pathglob.h"

namespace {

// The glob as an anchored regular expression over a '/'-separated path.
QString expressionOf(QStringView glob)
{
    QString out;
    out.reserve(glob.size() * 2);
    for (qsizetype i = 0; i < glob.size(); ++i) {
        const QChar c = glob[i];
        if (c == u'*') {
            if (i + 1 < glob.size() && glob[i + 1] == u'*') {
                const bool wholeComponent = (i == 0 || glob[i - 1] == u'/');
                ++i;
                if (wholeComponent && i + 1 < glob.size() && glob[i + 1] == u'/') {
                    ++i;
                    out += QStringLiteral("(?:.*/)?"); // "**/": no folder or any
                } else {
                    out += QStringLiteral(".*");
                }
            } else {
                out += QStringLiteral("[^/]*");
            }
        } else if (c == u'?') {
            out += QStringLiteral("[^/]");
        } else if (c == u'[') {
            const qsizetype close = glob.indexOf(u']', i + 2);
            if (close < 0) {
                out += QStringLiteral("\\[");
                continue;
            }
            QStringView inside = glob.sliced(i + 1, close - i - 1);
            out += u'[';
            if (inside.startsWith(u'!')) {
                out += u'^';
                inside = inside.sliced(1);
            }
            for (const QChar member : inside) {
                if (member == u'\\' || member == u'[' || member == u'^')
                    out += u'\\';
                out += member;
            }
            out += u']';
            i = close;
        } else {
            out += QRegularExpression::escape(QString(c));
        }
    }
    return QStringLiteral("\\A(?:%1)\\z").arg(out);
}

} // namespace

PathGlob::PathGlob(const QString &glob)
{
    QString text = glob;
    while (text.startsWith(QStringLiteral("./")))
        text.remove(0, 2);
    while (text.size() > 1 && text.endsWith(u'/'))
        text.chop(1);
    m_absolute = text.startsWith(u'/');
    m_anyDepth = !text.contains(u'/');
    m_expression = QRegularExpression(expressionOf(text));
    m_expression.optimize();
}

bool PathGlob::matchesWhole(const QString &path) const
{
    return m_expression.match(path).hasMatch();
}

bool PathGlob::matches(const QString &relative, const QString &absolute) const
{
    const QString &path = m_absolute ? absolute : relative;
    if (m_anyDepth) {
        for (const QString &component : path.split(u'/', Qt::SkipEmptyParts)) {
            if (matchesWhole(component))
                return true;
        }
        return false;
    }
    // The path and each folder it is in.
    for (qsizetype end = path.size(); end > 0; end = path.lastIndexOf(u'/', end - 1)) {
        if (matchesWhole(path.left(end)))
            return true;
    }
    return false;
}
