#include "report/folderpaths.h"

#include "core/repositoryroot.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

FolderPaths::FolderPaths(const QString &folder, const QString &currentFolder)
    : m_folder(QDir::cleanPath(folder))
    , m_current(QDir::cleanPath(currentFolder))
{
}

FolderPaths FolderPaths::currentFolder()
{
    const QString here = QDir::currentPath();
    return FolderPaths(here, here);
}

FolderPaths FolderPaths::repositoryRoot()
{
    const QString here = QDir::currentPath();
    return FolderPaths(::repositoryRoot(here), here);
}

QString FolderPaths::relative(const QString &path) const
{
    const QString given = QDir::fromNativeSeparators(path);
    const bool absolute = QDir::isAbsolutePath(given);
    // The usual case, a run over "docs/" shown from where it ran: no call
    // to the file system for each of a large site's places.
    if (!absolute && m_folder == m_current)
        return QDir::cleanPath(given);
    const QString full = QDir::cleanPath(absolute ? given : m_current + u'/' + given);
    const QDir folder(m_folder);
    const QString shown = folder.relativeFilePath(full);
    if (isInside(shown))
        return shown;
    // An absolute path written through a symbolic link ("$PWD/docs/a.md"
    // where $PWD is one) names a file inside by another way.
    const QString real = QFileInfo(full).canonicalFilePath();
    if (!real.isEmpty()) {
        const QString followed = folder.relativeFilePath(real);
        if (isInside(followed))
            return followed;
    }
    return shown;
}

bool FolderPaths::isInside(const QString &relative)
{
    return relative != u".." && !relative.startsWith(QStringLiteral("../")) && !QDir::isAbsolutePath(relative);
}

QString FolderPaths::shownUrl(const QString &url) const
{
    if (!url.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return url;
    const qsizetype hash = url.indexOf(u'#');
    const QUrl file(hash < 0 ? url : url.left(hash));
    if (!file.isLocalFile())
        return url;
    return relative(file.toLocalFile()) + (hash < 0 ? QString() : url.mid(hash));
}
