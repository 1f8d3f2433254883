#pragma once

#include "core/checkresult.h"
#include "report/crawlsummary.h"
#include "report/textstyle.h"

#include <QByteArray>

#include <optional>

// The run's summary under the text report, for people: when anything is
// broken, "error: N broken URLs: REASON ×N, REASON ×N on H hosts, ..." (the
// most frequent reason first; the hosts where several URLs share fewer),
// then the counts: a crawl's line (crawlSummaryLine(), which scripts read),
// else "N URLs in S s: A ok, B broken, C skipped". Numbers are grouped by
// thousands but in the crawl's line. Without any URL a run that is no crawl
// has no counts: it says so itself.
QByteArray textSummary(const RunSummary &summary, const TextStyle &style,
                       const std::optional<CrawlCounts> &crawl = std::nullopt);
