#pragma once

#include <string>
#include <vector>

// Why the document itself says a link is not to be checked: it lies
// between <!-- korvel-check-disable --> and <!-- korvel-check-enable -->,
// on the line after <!-- korvel-check-disable-next-line -->, or in an
// element with a data-korvel-ignore attribute.
enum class IgnoredBy : unsigned char { None, DisableComment, NextLineComment, IgnoreAttribute };

// How a report says it: "ignored by korvel-check-disable"; null for None.
const char *ignoredReason(IgnoredBy by);

// A link found in a document, as written there: character references
// decoded, not yet resolved against any base. line and column say where it
// starts, both counted from 1, the column in characters (not bytes).
struct FoundLink
{
    std::string url;
    int line = 0;
    int column = 0;
    IgnoredBy ignoredBy = IgnoredBy::None;
};

// What one document holds for a link checker.
struct DocumentLinks
{
    std::vector<FoundLink> links;     // in document order
    std::string base;                 // the document's own base address as written; empty without one
    std::vector<std::string> anchors; // the fragment names it defines (ids, a names, heading anchors)
};
