#include "cli/tokenfile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Why text is no token; empty when it is one.
QString whyNoToken(const QByteArray &token)
{
    if (token.isEmpty())
        return QStringLiteral("it holds no token");
    if (token.size() > MaxTokenBytes)
        return QStringLiteral("a token is at most %1 bytes").arg(MaxTokenBytes);
    for (const char c : token) {
        if (c <= ' ' || c > '~')
            return QStringLiteral("a token is one word of printable ASCII, without blanks or control characters");
    }
    return QString();
}

} // namespace

QString readTokenFile(const GivenValue &given, QByteArray &into)
{
    if (given.text.isEmpty())
        return given.refuse(QStringLiteral("a file name"));
    QFile file(given.text);
    if (QFileInfo(file).isDir())
        return given.refuse(QStringLiteral("a file, not a folder"));
    if (!file.open(QIODevice::ReadOnly))
        return given.refuse(QStringLiteral("cannot read it: %1").arg(file.errorString()));
    // Blanks and a line break or two may come with the token. Read in
    // pieces: a pipe gives what it has at a time.
    constexpr qsizetype Limit = MaxTokenBytes + 64;
    QByteArray bytes;
    while (bytes.size() <= Limit) {
        const QByteArray piece = file.read(Limit + 1 - bytes.size());
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError)
        return given.refuse(QStringLiteral("cannot read it: %1").arg(file.errorString()));
    if (bytes.size() > Limit)
        return given.refuse(QStringLiteral("it is longer than a token (at most %1 bytes)").arg(MaxTokenBytes));
    QByteArray token = bytes.trimmed();
    if (token.contains('\n') || token.contains('\r'))
        return given.refuse(QStringLiteral("it holds more than one line; a token file holds the token alone"));
    if (const QString why = whyNoToken(token); !why.isEmpty())
        return given.refuse(why);
    into = std::move(token);
    return QString();
}

QString readTokenVariable(const char *name, QByteArray &into)
{
    const QByteArray token = qgetenv(name).trimmed();
    if (token.isEmpty())
        return QString();
    if (const QString why = whyNoToken(token); !why.isEmpty())
        return QStringLiteral("%1 in the environment is refused: %2").arg(QLatin1StringView(name), why);
    into = token;
    return QString();
}
