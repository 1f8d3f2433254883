#pragma once

#include <QByteArray>

// The counts a crawl ends with.
struct CrawlCounts
{
    int pagesRead = 0;
    int linksChecked = 0; // URLs checked (ok, broken or blocked), each once
    int broken = 0;
    int skipped = 0;
    double seconds = 0;
    qint64 requests = 0;  // HTTP requests made, redirects and retries included
};

// The summary line of a crawl, in a form scripts read and that stays the same
// from one version to the next:
// "Pages read: N, links checked: N, broken: N, skipped: N, in S s (R requests/s)".
QByteArray crawlSummaryLine(const CrawlCounts &counts);
