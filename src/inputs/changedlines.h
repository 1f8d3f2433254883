#pragma once

#include "inputs/diffhunks.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// What a change touched in a git work tree, as the run asks it of each
// document and link: the lines each file gained or changed, the files that
// are new to git (untracked), and what a link elsewhere may have pointed
// at and lost: files deleted, and the fragment names of removed or changed
// lines. Paths are relative to the work tree's root, '/' between folders.
class ChangedLines
{
public:
    // How much of a document the run reads for its links.
    enum class Scope {
        Unchanged, // none of it: the change did not touch it
        Lines,     // the links on the lines it gained or changed
        // Every link: git does not know the file (untracked, or outside the
        // work tree), or the change touched what links on other lines are
        // made of (a Markdown link's definition, a <base>).
        Whole,
    };

    // `diff` from the merge base to the work tree; `untracked` as
    // `git ls-files --others --directory` lists them (a folder git knows
    // nothing in ends in '/').
    ChangedLines(const QString &root, const QList<FileDiff> &diff, const QStringList &untracked);

    // `path` is absolute, its folders' symbolic links resolved.
    Scope scopeOf(const QString &path) const;
    // Whether `line` of the document at `path` was added or changed.
    bool isChangedLine(const QString &path, int line) const;
    // Whether a link to the local file at `path` (absolute, resolved as
    // above) with `fragment` (as written, maybe empty) points at what the
    // change took away: a file it deleted, or a fragment name a line it
    // removed or changed held (a link to it may be broken now).
    bool touchesTarget(const QString &path, const QString &fragment) const;
    // Whether a link in an unchanged document could point at what was
    // taken away: with fragments checked, at a removed name too.
    bool removedAnything(bool fragmentsChecked) const
    {
        return !m_deleted.isEmpty() || (fragmentsChecked && !m_removedNames.isEmpty());
    }

private:
    // The path relative to the root; empty when it is outside.
    QString relative(const QString &path) const;

    QString m_root;
    QHash<QString, std::vector<LineSpan>> m_lines; // sorted
    QSet<QString> m_untrackedFiles;
    QSet<QString> m_wholeFiles; // their changes reach links on other lines
    QSet<QString> m_untrackedFolders; // each ending in '/'
    QSet<QString> m_deleted;
    QHash<QString, std::vector<std::string>> m_removedNames; // by file, sorted
};
