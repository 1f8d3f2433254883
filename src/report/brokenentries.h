#pragma once

#include "core/checkresult.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <limits>

// The broken links as the reports for people list them: one entry per fault,
// however often a site repeats it. A URL broken on 527 pages is one entry
// "on 527 pages" with its first few places; the links to fragments of a page
// that is itself broken fold into that page's entry, since one fault breaks
// them all.

// How many places of an entry those reports show unless told to show all
// (--all-places); AllPlaces asks for every one.
inline constexpr qsizetype FirstPlaces = 3;
inline constexpr qsizetype AllPlaces = std::numeric_limits<qsizetype>::max();

// One place an entry's fault is linked: a place of one of its results.
struct EntryPlace
{
    const CheckResult *result = nullptr; // whose URL is linked there
    LinkSource source;                   // the place, as the result has it
};

struct BrokenEntry
{
    // The one result's URL; the page's, once it holds links to several of the
    // page's fragments (or to the page and its fragments).
    QString url;
    // Every result it holds, in input order; what the first says of its URL
    // (status, category, detail) all of them say.
    QList<const CheckResult *> results;
    qsizetype fragmentLinks = 0; // of those, the links to a fragment of `url`
    qsizetype pages = 0;         // pages and files it is on; the command line counts as one
    qsizetype places = 0;        // every place it is on
    QList<EntryPlace> shown;     // its first places (results in input order, each one's places
                                 // in order), as many as were asked for
};

// The broken results among `results` as entries (the blocked ones too, and
// those warned of, for the lists of those), in the order of each one's
// first result, with at most `placesShown` places shown each. The entries
// point into `results`, which must outlive them.
QList<BrokenEntry> brokenEntries(const QList<CheckResult> &results, qsizetype placesShown = FirstPlaces);

// The link at a place, where it says more than the entry's URL: as written
// there when that is known and differs from the result's URL (a relative
// link), else the result's own URL in an entry of several ("#fragment"
// alone, where it is the entry's URL and a fragment); empty otherwise.
QString linkAt(const EntryPlace &place, const BrokenEntry &entry);

// The one rule of folding: results with the same key are one entry. It is
// what they say of one page: the page (a web or file: URL without its
// "#fragment"; any other text whole), verdict, status, category and detail. A
// missing fragment's detail names the fragment, so each stays an entry of
// its own; the fragments of a missing page share its 404.
QString entryKey(const CheckResult &result);

// The page a URL names: a web or file: URL without its "#fragment"; any
// other text (a skipped or invalid link) whole.
QStringView pageOf(const QString &url);
