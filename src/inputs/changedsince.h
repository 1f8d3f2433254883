#pragma once

#include "inputs/changedlines.h"

#include <QString>

#include <optional>

// What git says changed since `ref`: from the merge base of `ref` and HEAD
// to the work tree (commits since, the index and the files as they are
// now, as `git diff --merge-base REF` shows them), and what it does not
// track, in the work tree that holds `folder`.
struct ChangedSince
{
    std::optional<ChangedLines> changes;
    // Why it cannot be told, as a message ("unknown revision 'origin/main'"),
    // with a "hint: " line where one helps; empty with changes.
    QString error;
};
ChangedSince changedSince(const QString &ref, const QString &folder);
