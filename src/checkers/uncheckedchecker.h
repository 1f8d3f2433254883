#pragma once

#include "checkers/linkchecker.h"
#include "results/runentries.h"

#include <QList>

class TargetTable;

// Links that are not checked: skipped ones (another scheme, a fragment
// alone, ...), reported skipped with why, and text that is no usable URL,
// reported broken with why. Their targets say it all.
class UncheckedChecker : public LinkChecker
{
public:
    UncheckedChecker(const TargetTable &targets, const QList<RunEntry> &entries)
        : m_targets(targets)
        , m_entries(entries)
    {
    }

    void prepare(const std::vector<int> &) override {}
    bool settlesLocally() const override { return true; }
    bool isDone(int) const override { return true; }
    CheckResult resultOf(int entry) const override;

private:
    const TargetTable &m_targets;
    const QList<RunEntry> &m_entries;
};
