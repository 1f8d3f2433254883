#include "report/repositoryroot.h"

#include <QDir>
#include <QFileInfo>

QString repositoryRoot(const QString &folder)
{
    // Asked of the file system, not of git: the report needs no git, and a
    // CI job's checkout may have none installed.
    QDir at(QDir::cleanPath(folder));
    do {
        if (QFileInfo::exists(at.filePath(QStringLiteral(".git"))))
            return at.path();
    } while (at.cdUp());
    return QDir::cleanPath(folder);
}
