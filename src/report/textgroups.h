#pragma once

#include "core/checkresult.h"

#include <QByteArray>
#include <QList>

// The text report's list of broken links by the page (or file) that holds
// them: a heading line per page, then one line per place a broken link is
// found there, "  LINE:COLUMN URL (why)". URL arguments are left out; empty
// when nothing else is broken.
QByteArray textBrokenByPage(const QList<CheckResult> &broken);
