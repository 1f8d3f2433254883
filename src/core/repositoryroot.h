#pragma once

#include <QString>

// The root of the git work tree that holds `folder` (absolute): the nearest
// folder, from `folder` up, with a .git folder or file (a linked worktree or
// a submodule has a file); empty when none does. Asked of the file system,
// not of git: a CI job's checkout may have no git installed.
QString workTreeRoot(const QString &folder);

// workTreeRoot(), else `folder` itself. The CI formats name files relative
// to it, as code scanning and merge requests find them in the repository.
QString repositoryRoot(const QString &folder);
