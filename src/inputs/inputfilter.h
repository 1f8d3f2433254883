#pragma once

#include "inputs/gitignored.h"
#include "inputs/pathglob.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <unordered_map>
#include <utility>

// Which local documents the user's own rules leave out of a run: what git
// ignores, in what a folder walk or a glob finds (not in a file named
// itself, which is checked as asked), and what an --exclude-path glob
// names, wherever it was found.
class InputFilter
{
public:
    InputFilter() = default; // leaves nothing out
    // Relative paths are from the current folder as it is now.
    InputFilter(bool honourGit, const QStringList &excludePaths);

    bool honoursGit() const { return m_honourGit; }
    // Whether an --exclude-path glob names the path (as given: relative to
    // the current folder, or absolute).
    bool excludes(const QString &path) const;
    // What git ignores below `folder`, asked once per folder; nothing when
    // git is not honoured. The answer stays where it is for the filter's
    // life.
    const GitIgnored &gitIgnoredIn(const QString &folder);

    // Why git could not be asked, once per folder.
    QStringList takeWarnings() { return std::exchange(m_warnings, {}); }

private:
    bool m_honourGit = false;
    QString m_currentFolder; // when the filter was made: a walk does not move
    QList<PathGlob> m_excludes;
    std::unordered_map<QString, GitIgnored> m_asked; // by absolute, clean folder; its nodes never move
    GitIgnored m_nothing;
    QStringList m_warnings;
};
