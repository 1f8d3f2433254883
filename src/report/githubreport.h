#pragma once

#include "core/checkresult.h"
#include "report/cifindings.h"
#include "report/formatwriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

class FolderPaths;

// github: GitHub Actions workflow commands, so that a pull request shows
// the broken links on their lines. GitHub annotates at most ten errors of a
// step, so the ten most important places (as CiFinding orders them) are
// errors: "::error file=PATH,line=L,col=C,title=broken link::MESSAGE", the
// path relative to the repository's root; a place in no file of it (a web
// page, an argument) "::error title=broken link::PLACE: MESSAGE". The rest
// follow as plain lines, fenced by ::stop-commands:: so that nothing a page
// holds is taken for a command, and a closing ::notice counts them; then
// the summary line. Properties and messages are escaped as the runner reads
// them (% CR LF, and : , in properties).
QByteArray githubReport(const QList<CheckResult> &broken, const RunSummary &summary, const FolderPaths &fromRoot,
                        const QString &stopToken);

// The commands with paths from the root of the repository that holds the
// current folder and a stop token no page can know; written at the end.
QByteArray githubDocument(const QList<CheckResult> &broken, const RunSummary &summary, const QString &toolVersion);
using GithubWriter = BrokenLinksWriter<githubDocument, ciReported>;
