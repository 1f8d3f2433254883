#include "modalservices.h"

#include <QFileInfo>

QString FileDialogSettings::withDefaultSuffix(const QString &typed) const
{
    if (defaultSuffix.isEmpty() || typed.isEmpty() || !QFileInfo(typed).suffix().isEmpty())
        return typed;
    return typed + u'.' + defaultSuffix;
}
