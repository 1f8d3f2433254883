#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one rule of a close match, which the reports suggest ("did you mean
// `#installation`?") and --fix writes: a name (a heading's anchor, an id, a
// file's name) that is at most MaxEdits edits (insertions, deletions,
// substitutions of a character) away from the one a link names, and whose
// edits are at most a third of its own length; and it must be the only such
// name, since two that fit (whether as near or not) leave a guess. Names are
// UTF-8 and compared by code point (other bytes count one each), case and all.
inline constexpr int MaxEdits = 2;
// The bounds of the work one look takes on names from outside: a name
// longer than this (in bytes) has no close match, and neither has one
// among more candidates than this.
inline constexpr std::size_t MaxMatchedLength = 256;
inline constexpr std::size_t MaxCandidates = 10000;

// The edits between a and b when they are at most `limit`; else limit + 1.
// Its work is bounded by the shorter length times (2 * limit + 1).
int editDistanceWithin(std::string_view a, std::string_view b, int limit);

// Whether `candidate` is a close match of `written` by the rule above (the
// name itself is none).
bool isCloseMatch(std::string_view written, std::string_view candidate);

// The one close match of `written` among `candidates`; none when there is
// none or more than one, or beyond the bounds above. The same name given
// twice counts once.
std::optional<std::string> closeMatch(std::string_view written, const std::vector<std::string> &candidates);
