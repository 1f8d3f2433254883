#include "results/runentries.h"

#include "inputs/linkplaces.h"
#include "inputs/targettable.h"
#include "results/shardfilter.h"

QList<RunEntry> collectEntries(LinkPlaces &places, const TargetTable &targets, const ResultNeeds &needs,
                               const std::optional<Shard> &shard,
                               const std::function<bool(const LinkTarget &)> &knownFine)
{
    QList<RunEntry> entries;
    constexpr int OtherShard = -2;
    QList<int> entryOfTarget(targets.size(), -1);
    entries.reserve(targets.size());
    int positions = 0;
    places.visitAndLetGo([&](const LinkPlaces::Item &item, auto source) {
        int &index = entryOfTarget[item.target];
        if (index == OtherShard)
            return;
        if (index >= 0) {
            if (needs.everyPlace || (needs.brokenPlaces && !knownFine(targets.at(item.target))))
                entries[index].more.append(source());
            return;
        }
        const int position = positions++;
        if (!inShard(targets.at(item.target), shard)) {
            index = OtherShard;
            return;
        }
        index = int(entries.size());
        entries.append({item.target, source(), {}, position});
    });
    return entries;
}
