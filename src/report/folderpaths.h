#pragma once

#include <QString>

// How a report names local files: relative to one folder (the current folder,
// or the repository's root), never by an absolute path, so that a report made
// on one machine names the same files on another (a CI runner's checkout
// lives anywhere).
class FolderPaths
{
public:
    // Paths relative to `folder`; a relative path a place names is taken as
    // relative to `currentFolder`, where the run read it. Both absolute.
    explicit FolderPaths(const QString &folder, const QString &currentFolder);
    // Paths relative to the current folder.
    static FolderPaths currentFolder();
    // Paths relative to the root of the repository that holds the current
    // folder (repositoryRoot()), as the formats for CI systems name files.
    static FolderPaths repositoryRoot();

    // `path` (absolute, or relative to the current folder) relative to the
    // folder, cleaned: "docs/a.md", "../notes/b.md" outside it. A path that
    // reaches the folder only through a symbolic link is followed to where
    // it leads.
    QString relative(const QString &path) const;
    // Whether a path relative() gave stays inside the folder.
    static bool isInside(const QString &relative);
    // A URL as a report shows it: a file: URL as its path relative() (with
    // its #fragment), anything else as it is.
    QString shownUrl(const QString &url) const;

private:
    QString m_folder;  // absolute, clean
    QString m_current; // absolute, clean
};
