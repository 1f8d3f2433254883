#pragma once

#include "compactbytelist.h"

#include <QString>

// The links of a page file, as ScanAnchorLinks finds them in the file's page
// text (loadPageText), read and scanned piece by piece so that the page is
// never held whole. Throws "Cannot open file <path>" (the path as given) or
// "Failed to Load Stream" as readFileBytes does; nothing is returned then.
CompactByteList loadPageLinks(const QString &path);
