#pragma once

#include <QString>
#include <QStringList>

// Every HTML and Markdown file under `folder`, as paths that begin with
// `folder` as given, sorted within each folder. Hidden files and folders
// (".git") are left out; a symbolic link to a folder is followed once, so a
// link back up the tree ends the walk there instead of looping.
QStringList siteDocumentsUnder(const QString &folder);

// Whether a command-line argument is a glob: it holds '*', '?' or '['.
bool isGlobPattern(const QString &argument);

// The files and folders a glob names, sorted. "*", "?" and "[...]" match
// within one path component, "**" any number of folders; hidden names match
// only a component that starts with '.'.
QStringList pathsMatching(const QString &pattern);
