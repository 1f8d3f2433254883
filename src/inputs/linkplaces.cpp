#include "inputs/linkplaces.h"

LinkSource LinkPlaces::sourceOf(const Segment &segment, qsizetype item)
{
    const Item &each = segment.items.at(item);
    if (segment.webPage && item == 0)
        return {QStringLiteral("argument"), each.line, each.column};
    return {segment.sourceName, each.line, each.column};
}
