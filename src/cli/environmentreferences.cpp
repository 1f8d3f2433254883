#include "cli/environmentreferences.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &reference()
{
    static const QRegularExpression pattern(QStringLiteral("\\$\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    return pattern;
}

} // namespace

QString firstReferenceIn(const QString &text)
{
    if (!text.contains(u'$'))
        return QString();
    return reference().match(text).captured(1);
}

std::optional<QString> withEnvironment(const QString &text, QString *unset)
{
    if (!text.contains(u'$'))
        return text;
    QString result;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = reference().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        if (!qEnvironmentVariableIsSet(name.toLatin1().constData())) {
            *unset = name;
            return std::nullopt;
        }
        result += QStringView(text).sliced(done, match.capturedStart() - done);
        result += qEnvironmentVariable(name.toLatin1().constData());
        done = match.capturedEnd();
    }
    result += QStringView(text).sliced(done);
    return result;
}
