#include "core/repositoryroot.h"

#include <QDir>
#include <QFileInfo>

QString workTreeRoot(const QString &folder)
{
    QDir at(QDir::cleanPath(folder));
    do {
        if (QFileInfo::exists(at.filePath(QStringLiteral(".git"))))
            return at.path();
    } while (at.cdUp());
    return QString();
}

QString repositoryRoot(const QString &folder)
{
    const QString root = workTreeRoot(folder);
    return root.isEmpty() ? QDir::cleanPath(folder) : root;
}
