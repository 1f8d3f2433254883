#include "transport/cookiejar.h"

#include "core/messagetext.h"
#include "core/outputfile.h"
#include "transport/cookiejarfile.h"
#include "transport/transport.h"

#include <QFile>

bool readCookieJar(const QString &path, Transport &transport, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return true; // written at the end
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open the cookie jar %1: %2")
                     .arg(escapedForMessage(path), fileFailureReason(file));
        return false;
    }
    for (const QByteArray &line : cookieFileLines(file.read(MaxCookieFileBytes)))
        transport.addCookieLine(line);
    return true;
}

QString writeCookieJar(const QString &path, const Transport &transport)
{
    const QString failure = OutputFile::writeWhole(path, cookieFileText(transport.cookieLines()));
    if (failure.isEmpty())
        return {};
    return QStringLiteral("cannot write the cookie jar %1: %2").arg(path, failure);
}
