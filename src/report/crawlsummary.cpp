#include "report/crawlsummary.h"

#include <QString>

QByteArray crawlSummaryLine(const CrawlCounts &counts)
{
    const double rate = counts.seconds > 0 ? double(counts.requests) / counts.seconds : 0;
    return QStringLiteral("Pages read: %1, links checked: %2, broken: %3, skipped: %4, in %5 s (%6 requests/s)\n")
        .arg(counts.pagesRead)
        .arg(counts.linksChecked)
        .arg(counts.broken)
        .arg(counts.skipped)
        .arg(counts.seconds, 0, 'f', 2)
        .arg(rate, 0, 'f', 1)
        .toUtf8();
}
