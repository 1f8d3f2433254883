#include "mend/closematch.h"

#include <algorithm>
#include <cstdint>

namespace {

// The code points of UTF-8 text; a byte that starts no well-formed sequence
// is one of its own.
std::u32string codePoints(std::string_view text)
{
    std::u32string points;
    points.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        bool wellFormed = length > 0 && i + std::size_t(length) <= text.size();
        char32_t point = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        for (int k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            wellFormed = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (!wellFormed) {
            // Kept apart from every code point: 0x110000 and up.
            points.push_back(char32_t(0x110000 + byte));
            ++i;
            continue;
        }
        points.push_back(point);
        i += std::size_t(length);
    }
    return points;
}

// Levenshtein's distance within a band of `limit` either side of the
// diagonal: cells outside it are more than limit apart anyway.
int bandedDistance(const std::u32string &a, const std::u32string &b, int limit)
{
    const int n = int(a.size());
    const int m = int(b.size());
    if (std::abs(n - m) > limit)
        return limit + 1;
    const int over = limit + 1;
    std::vector<int> previous(std::size_t(m) + 1, over);
    std::vector<int> current(std::size_t(m) + 1, over);
    for (int j = 0; j <= std::min(m, limit); ++j)
        previous[std::size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        const int from = std::max(1, i - limit);
        const int to = std::min(m, i + limit);
        // Row i reads only row i - 1's band and the cell either side of it.
        current[std::size_t(from - 1)] = from == 1 && i <= limit ? i : over;
        if (to < m)
            current[std::size_t(to + 1)] = over;
        int best = current[std::size_t(from - 1)];
        for (int j = from; j <= to; ++j) {
            const int substitute = previous[std::size_t(j - 1)] + (a[std::size_t(i - 1)] == b[std::size_t(j - 1)] ? 0 : 1);
            const int remove = previous[std::size_t(j)] + 1;
            const int insert = current[std::size_t(j - 1)] + 1;
            current[std::size_t(j)] = std::min({substitute, remove, insert, over});
            best = std::min(best, current[std::size_t(j)]);
        }
        if (best > limit)
            return over;
        std::swap(previous, current);
    }
    return std::min(previous[std::size_t(m)], over);
}

} // namespace

int editDistanceWithin(std::string_view a, std::string_view b, int limit)
{
    return bandedDistance(codePoints(a), codePoints(b), limit);
}

bool isCloseMatch(std::string_view written, std::string_view candidate)
{
    if (written == candidate)
        return false;
    const std::u32string name = codePoints(candidate);
    const int edits = bandedDistance(codePoints(written), name, MaxEdits);
    return edits <= MaxEdits && 3 * edits <= int(name.size());
}

std::optional<std::string> closeMatch(std::string_view written, const std::vector<std::string> &candidates)
{
    if (written.size() > MaxMatchedLength || candidates.size() > MaxCandidates)
        return std::nullopt;
    std::optional<std::string> found;
    const std::u32string writtenPoints = codePoints(written);
    for (const std::string &candidate : candidates) {
        // Far longer or shorter names are passed over before any work
        // (each edit changes the length by 4 bytes at most).
        const std::size_t shorter = std::min(candidate.size(), written.size());
        if (std::max(candidate.size(), written.size()) - shorter > 4 * std::size_t(MaxEdits))
            continue;
        if (candidate == written || (found && *found == candidate))
            continue;
        const std::u32string name = codePoints(candidate);
        const int edits = bandedDistance(writtenPoints, name, MaxEdits);
        if (edits > MaxEdits || 3 * edits > int(name.size()))
            continue;
        if (found)
            return std::nullopt; // a second: no one match
        found = candidate;
    }
    return found;
}
