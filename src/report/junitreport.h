#pragma once

#include "core/checkresult.h"
#include "report/formatwriter.h"

#include <QByteArray>
#include <QList>

// junit: one testsuite, a testcase per result.
QByteArray junitReport(const QList<CheckResult> &results, const RunSummary &summary);

// The JUnit report, a whole document written at the end.
QByteArray junitDocument(const QList<CheckResult> &results, const RunSummary &summary, const QString &);
using JunitWriter = DocumentWriter<junitDocument>;
