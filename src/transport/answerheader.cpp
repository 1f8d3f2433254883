#include "transport/answerheader.h"

#include <QLocale>

std::optional<QByteArray> headerField(QByteArrayView header, QByteArrayView name)
{
    qsizetype start = header.indexOf('\n'); // the status line is no field
    while (start >= 0 && start + 1 < header.size()) {
        const qsizetype lineStart = start + 1;
        qsizetype end = header.indexOf('\n', lineStart);
        const QByteArrayView line = header.sliced(lineStart, (end < 0 ? header.size() : end) - lineStart);
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(colon + 1).trimmed().toByteArray();
        start = end;
    }
    return std::nullopt;
}

std::optional<qint64> retryAfterMs(QByteArrayView value, const QDateTime &now)
{
    const QByteArrayView text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool digits = true;
    for (const char c : text)
        digits = digits && c >= '0' && c <= '9';
    if (digits) {
        bool ok = false;
        const qint64 seconds = text.toLongLong(&ok);
        if (!ok || seconds > 365 * 86400)
            return std::nullopt;
        return seconds * 1000;
    }
    // RFC 9110's IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT".
    QString date = QString::fromLatin1(text);
    if (!date.endsWith(QStringLiteral(" GMT")))
        return std::nullopt;
    date.chop(4);
    const QDateTime local = QLocale::c().toDateTime(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!local.isValid())
        return std::nullopt;
    const QDateTime when(local.date(), local.time(), Qt::UTC);
    return std::max<qint64>(0, now.msecsTo(when));
}

bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
