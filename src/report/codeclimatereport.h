#pragma once

#include "core/checkresult.h"
#include "report/cifindings.h"
#include "report/formatwriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

class FolderPaths;

// codeclimate: GitLab's Code Quality report, a JSON array of CodeClimate
// issues, one per place of a broken link in a file of the repository:
// "description" (what failed and why), "check_name" broken-link,
// "fingerprint" (CiFinding's, which survives lines moving), "severity"
// major (GitLab's rank of an error) and "location" with the path relative
// to the repository's root and "lines"."begin". A place in no file of the
// repository (a web page, an argument, standard input) has no path GitLab
// could show and is left out; the other formats report it.
QByteArray codeclimateReport(const QList<CheckResult> &broken, const FolderPaths &fromRoot);

// The report with paths from the root of the repository that holds the
// current folder; written at the end.
QByteArray codeclimateDocument(const QList<CheckResult> &broken, const RunSummary &summary, const QString &toolVersion);
using CodeclimateWriter = BrokenLinksWriter<codeclimateDocument, ciReported>;
