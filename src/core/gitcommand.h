#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What one git command answered.
struct GitAnswer
{
    // False when git could not be started (not installed), ran past its
    // time or wrote more than it may; failure says which.
    bool ran = false;
    int exitCode = -1;
    QByteArray output;     // standard output, whole when ran
    QByteArray errorText;  // standard error, its first KiBs
    QString failure;       // why it did not run, in lower case

    bool succeeded() const { return ran && exitCode == 0; }
};

// Runs `git ARGUMENTS` in `folder` and waits for it, bounded in time and in
// the bytes it may write. The repository is the user's, but what it holds
// may not be: git is told to run no program a repository's configuration
// names on its own (no fsmonitor hook, no external diff or text
// conversion, no filter driver on the work tree's files), and never to ask
// for a password on a terminal.
//
// The one way korvel-check asks git anything (its ignore rules, its diffs,
// its work tree), so that every caller gets those limits.
GitAnswer runGit(const QString &folder, const QStringList &arguments,
                 qint64 maxOutputBytes = qint64(256) * 1024 * 1024, int timeoutMs = 60'000);
