#pragma once

#include "core/resultwarnings.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Where a link was found: the argument, a URL file or standard input and
// its line, or a document (a file as named, or a page's address) with the
// line and column where the URL starts. 0 where there is none.
struct LinkSource
{
    QString name; // "argument", "stdin", a file's name or a page's address
    int line = 0;
    int column = 0;
    // The link as written there, where the report needs it and it is known
    // (a local document, a URL file, standard input); empty otherwise.
    QString written = {};

    // "NAME", "NAME:LINE" or "NAME:LINE:COLUMN".
    QString text() const;
};

// Appends ":LINE" and ":COLUMN" as the places show them: nothing without a
// line, no column without both.
void appendPlace(QString &out, int line, int column);

// What would mend a link, where one thing surely does: the final address of
// a permanent redirect, or the one close match of a fragment or a file's
// name that is not there (closeMatch()). --fix writes it in place of the
// link as written; the reports show a close match in the detail.
struct LinkMend
{
    enum class Kind {
        None,
        Address,  // text: the address to link to instead (the fragment kept)
        Fragment, // text: the name the fragment should have, decoded
        FileName, // text: the name the last segment of the path should have, decoded
    };
    Kind kind = Kind::None;
    QString text;
    // Fragment and FileName: the name found in the link, decoded, which the
    // link as written must name for the mend to apply (a --remap may have
    // made the file's name another than the link's).
    QString replaces = {};

    // "did you mean `#installation`?" for a close match; empty otherwise.
    QString suggestion() const;
    // A broken result's detail with the suggestion after it, where there is
    // one: "fragment #instalation not found; did you mean `#installation`?".
    QString suggestedIn(const QString &detail) const;
    // The detail without the suggestion suggestedIn() put in it.
    static QStringView withoutSuggestion(QStringView detail);
};

// One line of the report: a URL and what became of it.
struct CheckResult
{
    // Blocked: the answer says a robot was kept out (a wall against bots),
    // not that the page is gone; it fails no run unless asked to.
    enum class Verdict { Ok, Broken, Skipped, Blocked };

    QString url;
    Verdict verdict = Verdict::Broken;
    int status = 0;       // the final HTTP status code, 0 without an answer
    QString category;     // "OK", "not found", "405", "other"; empty when skipped
    QString finalUrl;     // after redirects; the url itself when there were none
    qint64 timeMs = 0;
    QString detail;       // why it is broken without an answer, skipped or blocked
    // Beside the verdict, so that a filter on it keeps its meaning: a
    // permanent redirect; flaky (failing now, not yet in as many runs in a
    // row as make it broken).
    ResultWarnings warnings;
    QString source;       // where it was first found: LinkSource::text()
    QList<LinkSource> sources; // every place it was found, the first first (the
                               // first alone unless the report is JSON)
    LinkMend mend;        // none unless one thing surely mends the link
    int index = -1;       // its place among the run's distinct URLs in input
                          // order, from 0, counted before --shard leaves any out
    // With --cache, for a URL that failed in earlier runs too: the time of
    // the first of its failures in a row (UTC); else invalid.
    QDateTime failingSince;
};

// "ok", "broken", "skipped" or "blocked".
QString verdictName(CheckResult::Verdict verdict);

// The counts of a whole run.
struct RunSummary
{
    // The broken (or blocked) URLs of one reason (brokenReason()) and the
    // hosts they are on.
    struct Reason
    {
        int count = 0;
        QSet<QString> hosts; // none for local files
    };

    int total = 0;
    int ok = 0;
    int broken = 0;
    int skipped = 0;
    int blocked = 0;
    int permanentRedirects = 0; // results warned of a permanent redirect, whatever their verdict
    double seconds = 0;
    bool interrupted = false; // stopped early: only the results known then
    QHash<QString, Reason> reasons; // by reason; their counts add up to broken
    QHash<QString, Reason> blockedReasons; // the same of the blocked ones

    void count(const CheckResult &result);
};
