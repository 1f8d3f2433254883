#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// Lines of a file, counted from 1: first, and count of them (at least one).
struct LineSpan
{
    int first = 0;
    int count = 0;
    friend bool operator==(const LineSpan &, const LineSpan &) = default;
};

// What a unified diff says of one file.
struct FileDiff
{
    QString path;    // the file as it is now, as the diff names it; empty when it was deleted
    QString oldPath; // the file as it was; empty when it was added
    // The lines of the file as it is now that were added or changed, in
    // the order of the diff's hunks.
    std::vector<LineSpan> lines;
    QByteArray removed; // the lines taken away or changed, as they were, each ending in '\n'
    QByteArray added;   // the lines added or changed, as they are now, each ending in '\n'
};

// The files of a unified diff as git writes it (`git diff` with its a/ and
// b/ prefixes, without renames): each "diff --git" section's paths, from
// its header or its ---/+++ lines, and the "@@ -a,b +c,d @@" hunks of its
// changed lines. A hunk is read for exactly the lines its header counts, so
// a removed line that reads "-- x" is not taken for a file's header. Paths
// git quotes ("a/\303\251 \"x\"") are unquoted. What cannot be read is
// passed over: the diff comes from git, but a file's bytes are the
// repository's.
QList<FileDiff> parseUnifiedDiff(QByteArrayView diff);

// A path as git writes it in a diff's header: C-style quoted when it holds
// a quote, a backslash or a control character; nothing when the quoting is
// broken.
std::optional<QByteArray> unquotedGitPath(QByteArrayView written);
