#pragma once

#include "inputs/inputargument.h"

#include <QList>
#include <QString>
#include <QStringList>

class InputFilter;

// One source of links, as the command line's inputs turn into them.
struct CollectedInput
{
    enum class Kind {
        Url,      // a URL to check
        UrlLines, // a URL file, or standard input ("-"): one URL per line
        Document, // a local file read for its links
        WebPage,  // a web page fetched for its links
    };
    Kind kind;
    QString text;        // the URL, or the file's path as the report shows it
    bool asHtml = false; // a --page file: HTML whatever its name
    // The folder or glob argument, as given, that found the document; empty
    // for one named itself. A document found so that cannot be read is a
    // broken result found there; one named itself stops the run.
    QString foundIn = {};
    friend bool operator==(const CollectedInput &, const CollectedInput &) = default;
};

struct CollectedInputs
{
    QList<CollectedInput> inputs; // in command-line order; a folder's files sorted
    QStringList warnings;         // what is said, and the run goes on
    QString error;                // the usage error that stops the run (a glob that matches nothing)
};

// What each input of the command line stands for. A positional argument is
// "-" (standard input), a URL with a scheme, an existing file or folder, or a
// glob, in that order; anything else is an error that names it: a name with
// no scheme is never guessed to be a host. A folder or a glob that gives no
// document is an error that names it too.
CollectedInputs collectInputs(const QList<InputArgument> &inputs);
// The same, leaving out the documents `filter` does: an argument whose
// every document it left out is a warning, not an error.
CollectedInputs collectInputs(const QList<InputArgument> &inputs, InputFilter &filter);

// The --sitemap values: each a URL with a scheme (unless a file has that
// name), as a URL argument is, or a local sitemap file (a file: URL too); a
// name is never guessed to be a host.
struct CollectedSitemaps
{
    QStringList urls;  // as given
    QStringList files; // the paths
    QString error;     // the usage error that stops the run
};
CollectedSitemaps collectSitemaps(const QStringList &values);

