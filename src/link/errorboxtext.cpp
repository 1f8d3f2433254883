#include "errorboxtext.h"

QString errorBoxText(const QString &message)
{
    if (message.isEmpty() || message.back() <= u'.')
        return message;
    return message + u'.';
}
