#pragma once

#include "report/cifindings.h"
#include "report/formatwriter.h"

#include "core/checkresult.h"

#include <QByteArray>
#include <QList>
#include <QString>

class FolderPaths;

// sarif: a SARIF 2.1.0 log with one run of korvel-check, each place of each
// broken link a result of the rule "broken-link" of its own. A place in a
// file of the repository is the result's location: the file relative to the
// repository's root (uriBaseId %SRCROOT%), its line and column, as code
// scanning shows it. Any other place (a web page, an argument, standard
// input, a file outside the repository) is named in the message and has no
// location. Each result's partialFingerprints hold a fingerprint that
// survives lines moving (CiFinding::fingerprint). Within what code scanning
// accepts of an upload: at most 25,000 results, the most important first
// (it shows 5,000); the run's properties count the rest, and say when the
// run was interrupted.
QByteArray sarifReport(const QList<CheckResult> &broken, const FolderPaths &fromRoot, const QString &toolVersion,
                       bool interrupted = false);

// The SARIF log of the broken links, with paths from the root of the
// repository that holds the current folder; a whole document written at the
// end.
QByteArray sarifDocument(const QList<CheckResult> &broken, const RunSummary &summary, const QString &toolVersion);
using SarifWriter = BrokenLinksWriter<sarifDocument, ciReported>;
