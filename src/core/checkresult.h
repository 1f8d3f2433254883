#pragma once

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

// One line of the report: a URL and what became of it.
struct CheckResult
{
    enum class Verdict { Ok, Broken, Skipped };

    QString url;
    Verdict verdict = Verdict::Broken;
    int status = 0;       // the final HTTP status code, 0 without an answer
    QString category;     // "OK", "not found", "405", "other"; empty when skipped
    QString finalUrl;     // after redirects; the url itself when there were none
    qint64 timeMs = 0;
    QString detail;       // why it is broken without an answer, or skipped
    QString source;       // where it was first found: LinkSource::text()
    QList<LinkSource> sources; // every place it was found, the first first (the
                               // first alone unless the report is JSON)
    int index = -1;       // its place among the run's distinct URLs in input
                          // order, from 0, counted before --shard leaves any out
    // What is worth knowing beyond the verdict, by name ("flaky": failing
    // now, not yet in as many runs as make it broken), apart from it so that
    // a filter on the verdict keeps its meaning.
    QStringList warnings;
    // With --cache, for a URL that failed in earlier runs too: the time of
    // the first of its failures in a row (UTC); else invalid.
    QDateTime failingSince;
};

// "ok", "broken" or "skipped".
QString verdictName(CheckResult::Verdict verdict);

// The counts of a whole run.
struct RunSummary
{
    // The broken URLs of one reason (brokenReason()) and the hosts they are on.
    struct Reason
    {
        int count = 0;
        QSet<QString> hosts; // none for local files
    };

    int total = 0;
    int ok = 0;
    int broken = 0;
    int skipped = 0;
    double seconds = 0;
    bool interrupted = false; // stopped early: only the results known then
    QHash<QString, Reason> reasons; // by reason; their counts add up to broken

    void count(const CheckResult &result);
};
