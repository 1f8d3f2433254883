#include "html/characterreference.h"

#include "document/asciichars.h"
#include "html/namedreferences.h"

#include <algorithm>
#include <cstdint>

namespace {

bool isAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiHexDigit(unsigned char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isAsciiAlphanumeric(unsigned char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What numeric references to C1 controls stand for: the characters that
// windows-1252 has at those bytes. Zero: no replacement.
constexpr std::uint32_t C1Replacements[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void putUtf8(CharacterReference &ref, std::uint32_t cp)
{
    char *out = ref.text;
    if (cp < 0x80) {
        out[0] = char(cp);
        ref.textLength = 1;
    } else if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        ref.textLength = 2;
    } else if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        ref.textLength = 3;
    } else {
        out[0] = char(0xF0 | (cp >> 18));
        out[1] = char(0x80 | ((cp >> 12) & 0x3F));
        out[2] = char(0x80 | ((cp >> 6) & 0x3F));
        out[3] = char(0x80 | (cp & 0x3F));
        ref.textLength = 4;
    }
}

CharacterReference readNumeric(std::string_view rest)
{
    // rest starts with '#'.
    std::size_t p = 1;
    const bool hex = p < rest.size() && (rest[p] == 'x' || rest[p] == 'X');
    if (hex)
        ++p;
    const std::size_t digitsStart = p;
    std::uint32_t value = 0;
    while (p < rest.size()) {
        const auto c = static_cast<unsigned char>(rest[p]);
        if (hex ? !isAsciiHexDigit(c) : !isAsciiDigit(c))
            break;
        // Saturates: any value past the last code point is replaced alike.
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + std::uint32_t(hexValue(c)), 0x110000);
        ++p;
    }
    CharacterReference ref;
    if (p == digitsStart)
        return ref; // "&#" or "&#x" with no digits stands for itself
    if (p < rest.size() && rest[p] == ';')
        ++p;
    ref.length = p;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        value = 0xFFFD;
    else if (value >= 0x80 && value <= 0x9F && C1Replacements[value - 0x80] != 0)
        value = C1Replacements[value - 0x80];
    putUtf8(ref, value);
    return ref;
}

CharacterReference readNamed(std::string_view rest, bool inAttribute)
{
    // The longest name in the table that the input starts with wins. The
    // table is sorted, so the names that start with the first k bytes of the
    // input are one range of it; each further byte narrows the range, and a
    // name exactly k bytes long is first in its range.
    const NamedReference *low = NamedReferences;
    const NamedReference *high = NamedReferences + NamedReferenceCount;
    const NamedReference *best = nullptr;
    const std::size_t limit = std::min(rest.size(), NamedReferenceLongestName);
    for (std::size_t k = 0; k < limit; ++k) {
        const char c = rest[k];
        low = std::lower_bound(low, high, c, [k](const NamedReference &entry, char byte) {
            return entry.name.size() <= k || entry.name[k] < byte;
        });
        high = std::upper_bound(low, high, c, [k](char byte, const NamedReference &entry) {
            return entry.name.size() > k && byte < entry.name[k];
        });
        if (low == high)
            break;
        if (low->name.size() == k + 1)
            best = low;
    }
    CharacterReference ref;
    if (!best)
        return ref;
    const std::size_t length = best->name.size();
    if (inAttribute && best->name.back() != ';' && length < rest.size()) {
        const auto next = static_cast<unsigned char>(rest[length]);
        if (next == '=' || isAsciiAlphanumeric(next))
            return ref;
    }
    ref.length = length;
    std::copy(best->value.begin(), best->value.end(), ref.text);
    ref.textLength = best->value.size();
    return ref;
}

} // namespace

CharacterReference readCharacterReference(std::string_view rest, bool inAttribute)
{
    if (rest.empty())
        return {};
    if (rest[0] == '#')
        return readNumeric(rest);
    if (!isAsciiAlphanumeric(static_cast<unsigned char>(rest[0])))
        return {};
    return readNamed(rest, inAttribute);
}
