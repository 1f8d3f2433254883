#include "inputs/urlignorefile.h"

#include "core/messagetext.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

UrlIgnoreFile readUrlIgnoreFile(const QString &path, const QString &name)
{
    UrlIgnoreFile listed;
    const QFileInfo info(path);
    if (!info.exists())
        return listed;
    if (!info.isFile()) {
        listed.error = QStringLiteral("cannot read %1: it is not a regular file").arg(escapedForMessage(name));
        return listed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        listed.error = QStringLiteral("cannot open %1: %2").arg(escapedForMessage(name), fileFailureReason(file));
        return listed;
    }
    // One byte past the limit tells a file at the limit from a longer one.
    const QByteArray bytes = file.read(MaxUrlIgnoreFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        listed.error = QStringLiteral("cannot read %1: %2").arg(escapedForMessage(name), fileFailureReason(file));
        return listed;
    }
    if (bytes.size() > MaxUrlIgnoreFileBytes) {
        listed.error = QStringLiteral("%1 is larger than %2 KiB: it lists URL patterns, one a line")
                           .arg(escapedForMessage(name))
                           .arg(MaxUrlIgnoreFileBytes / 1024);
        return listed;
    }
    int number = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        ++number;
        const QString text = QString::fromUtf8(line).trimmed(); // a CR of CR LF too
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        const QRegularExpression expression(text);
        if (!expression.isValid()) {
            // A line may be as long as the file: the message shows its start.
            constexpr qsizetype Shown = 100;
            const QString start = text.size() > Shown ? text.left(Shown) + QStringLiteral("...") : text;
            listed.error = QStringLiteral("%1 line %2: %3 is no regular expression: %4 at offset %5")
                               .arg(escapedForMessage(name))
                               .arg(number)
                               .arg(quotedForMessage(start), expression.errorString())
                               .arg(expression.patternErrorOffset());
            listed.patterns.clear();
            return listed;
        }
        listed.patterns.append({text, number});
    }
    return listed;
}
