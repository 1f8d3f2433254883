#pragma once

#include "core/checkresult.h"
#include "report/textstyle.h"

#include <QByteArray>
#include <QList>

// The text report's list of broken links, for people, one entry per fault
// (brokenEntries()). A fault on at most a few pages is listed under each page
// or file that holds it: the page's name on a line, then a line per place
// there, in line order, "  LINE:COLUMN LINK (why)" with the link as written
// and, where that differs, "-> URL" it resolved to. A fault on more pages is
// one entry of its own, "URL (why), on N pages", with its first few places
// ("FILE:LINE:COLUMN LINK"; every one with allPlaces) and how many more
// there are. Pages come in the order they first appear, then those
// entries; a blank line parts each from the next. Empty when nothing is
// broken.
QByteArray textBrokenList(const QList<CheckResult> &broken, const TextStyle &style, bool allPlaces);

// A fault on more pages than this is one entry of its own.
inline constexpr qsizetype FewPages = 3;
