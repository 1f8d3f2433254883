#include "checkers/uncheckedchecker.h"

#include "check/responsecategory.h"
#include "inputs/targettable.h"
#include "results/verdicts.h"

CheckResult UncheckedChecker::resultOf(int entry) const
{
    const LinkTarget &target = m_targets.at(m_entries.at(entry).target);
    CheckResult result;
    if (target.kind == LinkTarget::Kind::Skipped)
        result.verdict = CheckResult::Verdict::Skipped;
    else
        result.category = categoryText(ResponseCategory::Other); // an invalid link is broken
    result.detail = target.detail;
    return result;
}
