#pragma once

#include "core/checkresult.h"
#include "report/resultlocation.h"

#include <QList>
#include <QString>

class FolderPaths;

// One broken link at one of its places, as the formats for CI systems
// (sarif, github, codeclimate) report it: each place a finding of its own,
// since an alert, an annotation or a merge request's note is about one line.
struct CiFinding
{
    // What it reports: a broken link (an error), a blocked one (a warning)
    // or a permanent redirect (a note, with the final address).
    enum class Kind { Broken, Blocked, PermanentRedirect };

    const CheckResult *result = nullptr;
    Kind kind = Kind::Broken;
    ResultLocation location;
    QString link; // as written there; the URL where that is not known (a web page, an argument)
    // The file relative to the repository's root ("../x.md" outside it), or
    // the page, "stdin", "command line"; and the file again where it is in
    // the repository, else empty.
    QString file;
    QString path;
    int occurrence = 1; // of this link as written in this file (or page), counted from 1 in order of place
    // Of the rule, the file (or page), the link and its occurrence, not of
    // the line: it stays the same when lines are added above the link, so an
    // alert dismissed once stays dismissed.
    QString fingerprint;
    // What failed and why: "link ../a.md#intro: fragment #intro not found".
    QString message;

    // The place as text: "site/a.md:3:5", "https://site.test/p.html:2:4",
    // "stdin:3", "argument".
    QString where() const;
    // The message as told where there is no file to show it on: after its
    // place, "https://site.test/p.html:2:4: link ...".
    QString placedMessage() const;
};

// Every place of every broken result of `results`, then of every blocked
// one, then of every permanent redirect (ciReported()), the most important
// first: broken before blocked before redirects; within each, those in a
// file of the repository (what a CI system can show on its line) before the
// others, and within those, links surely wrong (a missing file, fragment
// or page) before those that may work another time (no answer, a server's
// error or its "too many requests"), then in input order.
QList<CiFinding> ciFindings(const QList<CheckResult> &results, const FolderPaths &fromRoot);

// Whether a result is one the formats for CI systems report.
bool ciReported(const CheckResult &result);

// The rule a broken link's finding is of, as the reports name it; and that
// of each kind.
inline constexpr char CiRuleId[] = "broken-link";
const char *ciRuleOf(CiFinding::Kind kind);


// What failed and why, in git's way: "link LINK: REASON", with the URL it
// resolved to where that differs from the link as written ("link gone.html
// (docs/gone.html): no such file", local files by their path from
// `paths`'s folder), and where a redirect led.
QString brokenLinkMessage(const CheckResult &result, const QString &link, const FolderPaths &paths);
