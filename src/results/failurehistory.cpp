#include "results/failurehistory.h"

void judgeByHistory(CheckResult &result, const CacheEntry &history, int failAfter)
{
    if (result.verdict != CheckResult::Verdict::Broken || history.verdict != CacheEntry::Verdict::Broken)
        return;
    // Failing since this run alone says nothing a broken verdict does not.
    if (history.failingSince.isValid() && history.failingSince < history.checkedAt)
        result.failingSince = history.failingSince;
    const int runs = history.transientFailures;
    if (runs == 0 || runs >= failAfter)
        return;
    result.verdict = CheckResult::Verdict::Ok;
    result.warnings.add(ResultWarnings::Kind::Flaky);
    const QString note = QStringLiteral("flaky: failed in %1 %2 in a row, broken at %3")
                             .arg(runs)
                             .arg(runs == 1 ? QStringLiteral("run") : QStringLiteral("runs"))
                             .arg(failAfter);
    result.detail = result.detail.isEmpty() ? note : result.detail + QStringLiteral("; ") + note;
}
