#include "core/messagetext.h"

#include <QFileInfo>

QString escapedForMessage(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // C1 controls too: some terminals take U+009B for the start of an
        // escape sequence.
        if (code >= 0x20 && code != 0x7f && (code < 0x80 || code >= 0xa0)) {
            shown += c;
            continue;
        }
        switch (code) {
        case u'\n':
            shown += QStringLiteral("\\n");
            break;
        case u'\r':
            shown += QStringLiteral("\\r");
            break;
        case u'\t':
            shown += QStringLiteral("\\t");
            break;
        default:
            shown += (code < 0x80 ? QStringLiteral("\\x%1") : QStringLiteral("\\u%1"))
                         .arg(int(code), code < 0x80 ? 2 : 4, 16, QLatin1Char('0'));
        }
    }
    return shown;
}

QString quotedForMessage(QStringView text)
{
    return u'\'' + escapedForMessage(text) + u'\'';
}

QString fileFailureReason(const QFile &file)
{
    // Qt's own words for a folder ("file to open is a directory") are not
    // the system's; ours say it as the other messages do.
    if (QFileInfo(file.fileName()).isDir())
        return QStringLiteral("it is a folder");
    QString reason = file.errorString();
    if (reason.isEmpty())
        return QStringLiteral("unknown error");
    // "Permission denied" in lower case, but not "IO error" as "iO error".
    if (reason.size() == 1 || reason.at(1).isLower())
        reason[0] = reason.at(0).toLower();
    return reason;
}
