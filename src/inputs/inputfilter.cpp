#include "inputs/inputfilter.h"

#include <QDir>
#include <QFileInfo>

InputFilter::InputFilter(bool honourGit, const QStringList &excludePaths)
    : m_honourGit(honourGit), m_currentFolder(QDir::currentPath())
{
    for (const QString &glob : excludePaths)
        m_excludes.append(PathGlob(glob));
}

bool InputFilter::excludes(const QString &path) const
{
    if (m_excludes.isEmpty())
        return false;
    const bool isAbsolute = QDir::isAbsolutePath(path);
    const QString absolute = QDir::cleanPath(isAbsolute ? path : m_currentFolder + u'/' + path);
    const QString relative = isAbsolute ? QDir(m_currentFolder).relativeFilePath(absolute) : QDir::cleanPath(path);
    for (const PathGlob &glob : m_excludes) {
        if (glob.matches(relative, absolute))
            return true;
    }
    return false;
}

const GitIgnored &InputFilter::gitIgnoredIn(const QString &folder)
{
    if (!m_honourGit)
        return m_nothing;
    const QString key = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    auto found = m_asked.find(key);
    if (found == m_asked.end()) {
        QString warning;
        found = m_asked.emplace(key, GitIgnored::ask(key, &warning)).first;
        if (!warning.isEmpty())
            m_warnings.append(warning);
    }
    return found->second;
}
