#pragma once

#include "core/checkresult.h"

#include <QList>
#include <QString>

// One place a URL was found, as the reports for people show it.
struct ResultLocation
{
    enum class Kind {
        Argument, // the command line: no file
        Stdin,    // standard input, at a line
        File,     // a local file (a URL file or a page), at a line when known
        WebPage,  // a web page's address
    };

    Kind kind = Kind::Argument;
    QString where; // the file name or page address; empty for the command line
    int line = 0;  // 1-based; 0 when not known
    int column = 0; // 1-based; 0 when not known

    // "FILE:LINE:COLUMN", "FILE:LINE", "FILE", "stdin:LINE" or "argument".
    QString text() const;
    // "LINE:COLUMN", "LINE" or nothing: the place within its file, as the
    // reports for people show it beside the file's name.
    QString lineAndColumn() const;
    // What the reports group by: the file, the page or the command line.
    QString group() const;
};

// Every place a result's URL was found, the first one first. The reports read
// locations only through here.
QList<ResultLocation> resultLocations(const CheckResult &result);
// One of those places.
ResultLocation locationOf(const LinkSource &source);

// A local file's path as the reports show it: relative to the current
// folder, cleaned, never absolute ("docs/a.md" for "./docs/a.md" and for
// "$PWD/docs/a.md", "../notes/b.md" outside it). For ResultLocation::where
// of Kind::File; a page's address or "stdin" is no path.
QString pathFromCurrentFolder(const QString &path);


// One occurrence of a result at one of its places.
struct LocatedResult
{
    const CheckResult *result = nullptr;
    ResultLocation location;
};

// The results' occurrences grouped by ResultLocation::group(), groups in the
// order they first appear and occurrences in input order; a URL found in
// several places shows in each of their groups.
struct SourceGroup
{
    QString name;
    ResultLocation::Kind kind = ResultLocation::Kind::Argument;
    QList<LocatedResult> items;
};
QList<SourceGroup> groupBySource(const QList<CheckResult> &results);
