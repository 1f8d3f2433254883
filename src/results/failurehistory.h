#pragma once

#include "core/checkresult.h"
#include "results/cachefile.h"

// How a URL's failures over runs (--cache) weigh on its failure now, as the
// cache's entry for it after this run's check says: a URL that failed in an
// earlier run too shows since when it fails; one whose failures may pass
// later (isTransientFailure()) is broken only once it has failed so in
// `failAfter` runs in a row, and before that is fine with the warning
// "flaky". A failure of another kind (a 404) is broken at once.
void judgeByHistory(CheckResult &result, const CacheEntry &history, int failAfter);
