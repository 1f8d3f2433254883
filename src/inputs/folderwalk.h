#pragma once

#include <QString>
#include <QStringList>

class InputFilter;

// Every HTML and Markdown file under `folder`, as paths that begin with
// `folder` as given, sorted within each folder. Hidden files and folders
// (".git") are left out; a symbolic link to a folder is followed once, so a
// link back up the tree ends the walk there instead of looping.
QStringList siteDocumentsUnder(const QString &folder);

// The same, leaving out what `filter` does: what git ignores (asked once in
// `folder`, and once more in each work tree nested in it, such as a
// submodule) and what --exclude-path names; an ignored folder is not gone
// into. *leftOut says whether anything was.
QStringList siteDocumentsUnder(const QString &folder, InputFilter &filter, bool *leftOut);

// Whether a command-line argument is a glob: it holds '*', '?' or '['.
bool isGlobPattern(const QString &argument);

// The files and folders a glob names, sorted. "*", "?" and "[...]" match
// within one path component, "**" any number of folders; hidden names match
// only a component that starts with '.'.
QStringList pathsMatching(const QString &pattern);

// The same, leaving out beyond the glob's first wildcard what `filter` does
// (git asked once, in the folder before it); *leftOut says whether anything
// was.
QStringList pathsMatching(const QString &pattern, InputFilter &filter, bool *leftOut);
