#pragma once

#include "core/checkresult.h"
#include "core/redirectpolicy.h"
#include "report/crawlsummary.h"
#include "report/textstyle.h"

#include <QByteArray>

#include <optional>

// What the run was told that the summary's words follow.
struct SummaryChoices
{
    RedirectPolicy redirects = RedirectPolicy::Ok;
    bool blockedFails = false; // --fail-on blocked
};

// The run's summary under the text report, for people: when anything is
// broken, "error: N broken URLs: REASON ×N, REASON ×N on H hosts, ..." (the
// most frequent reason first; the hosts where several URLs share fewer);
// when anything is blocked, "warning: N blocked URLs (a wall against
// robots): REASON ×N, ..." ("error:" when they fail the run); the count of
// permanent redirects, unless they are broken; then the counts: a crawl's
// line (crawlSummaryLine(), which scripts read), else "N URLs in S s: A ok,
// B broken, C skipped" (", D blocked" when any are). Numbers are grouped by
// thousands but in the crawl's line. Without any URL a run that is no crawl
// has no counts: it says so itself.
QByteArray textSummary(const RunSummary &summary, const TextStyle &style,
                       const std::optional<CrawlCounts> &crawl = std::nullopt, const SummaryChoices &choices = {});
