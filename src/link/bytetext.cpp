#include "bytetext.h"

#include "pagetext.h"

#include <QStringDecoder>

QString bytesForDisplay(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(bytes);
}

QByteArray bytesFromTyped(const QString &text)
{
    return text.toUtf8();
}

QString headerViewText(const QByteArray &fileBytes)
{
    QByteArray text = pageTextFromBytes(fileBytes);
    text.replace("\r\n", "\n");
    if (text.endsWith('\n'))
        text.chop(1);
    return bytesForDisplay(text);
}
