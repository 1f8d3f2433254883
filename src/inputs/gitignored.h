#pragma once

#include <QSet>
#include <QString>

// What git ignores below one folder of a work tree (its .gitignore files,
// .git/info/exclude and the user's global excludes file), as git itself
// answers in one call: the rules stay git's, not a copy of them. Outside a
// work tree, or without git, nothing is ignored.
class GitIgnored
{
public:
    // Asks git in `folder`. *warning says why git gave no answer when it
    // should have (it ran past its limits, the repository is refused); it
    // stays empty where there is nothing to ask (no git, no work tree).
    static GitIgnored ask(const QString &folder, QString *warning);

    // Whether git ignores the path, given relative to the folder asked in
    // ("a/b.md", with no "./" or trailing '/'). Only each folder's own
    // answer is known: a walk asks of a folder before it goes in.
    bool ignores(const QString &relativePath, bool isFolder) const
    {
        return isFolder ? m_folders.contains(relativePath) : m_files.contains(relativePath);
    }

private:
    QSet<QString> m_files;
    QSet<QString> m_folders; // git names a wholly ignored folder once, not its files
};
