#pragma once

#include <QList>
#include <QString>

// The URL patterns a .korvel-ignore file lists: one regular expression a
// line, as --exclude takes them (Perl-compatible, unanchored, against the
// normalised URL); blank lines and lines whose first non-blank is '#' say
// nothing. The file is the folder's, not the user's: it is read up to a
// limit, and a pattern that is no regular expression stops the run with a
// message naming its line.
struct UrlIgnoreFile
{
    struct Pattern
    {
        QString pattern;
        int line = 0; // from 1
    };
    QList<Pattern> patterns; // in the file's order
    QString error;           // why the file is refused; empty when it is fine
};

// The file whose name korvel-check looks for in the current folder.
inline constexpr char UrlIgnoreFileName[] = ".korvel-ignore";
// At most this many bytes: a list of patterns, not a data file.
inline constexpr qint64 MaxUrlIgnoreFileBytes = 1024 * 1024;

// Reads `path` (named `name` in messages); a file that is not there lists
// nothing.
UrlIgnoreFile readUrlIgnoreFile(const QString &path, const QString &name);
