#pragma once

#include "core/checkresult.h"
#include "core/resultneeds.h"
#include "results/shard.h"

#include <QList>

#include <functional>
#include <optional>

class LinkPlaces;
class TargetTable;
struct LinkTarget;

// One URL of the run as it is reported: its target, where it was found
// first and, where the report needs them, the other places; and its
// position among the distinct URLs of all the inputs, counted before
// --shard leaves any out, so that the shards' reports merge into the order
// one run would give.
struct RunEntry
{
    int target;
    LinkSource first;
    QList<LinkSource> more;
    int position = -1;
};

// The run's entries, one per distinct URL this run reports, in input order
// (where each first appeared), from every place of `places`, which are let
// go as they are read. The other places of a URL are kept only where
// `needs` asks for them: all (everyPlace), or those of a URL that may be
// broken (brokenPlaces: every URL but those `knownFine` says are).
QList<RunEntry> collectEntries(LinkPlaces &places, const TargetTable &targets, const ResultNeeds &needs,
                               const std::optional<Shard> &shard,
                               const std::function<bool(const LinkTarget &)> &knownFine);
