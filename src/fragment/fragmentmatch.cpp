#include "fragment/fragmentmatch.h"

#include "document/asciichars.h"

#include <unicode/ucasemap.h>

#include <charconv>
#include <climits>
#include <memory>

namespace {

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isUtf8(std::string_view text)
{
    for (std::size_t p = 0; p < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[p]);
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (p + std::size_t(length) > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[p + std::size_t(k)]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        p += std::size_t(length);
    }
    return true;
}

} // namespace

std::optional<std::string> decodeFragment(std::string_view fragment)
{
    std::string decoded;
    decoded.reserve(fragment.size());
    for (std::size_t p = 0; p < fragment.size(); ++p) {
        if (fragment[p] == '%' && p + 2 < fragment.size() && hexValue(fragment[p + 1]) >= 0
            && hexValue(fragment[p + 2]) >= 0) {
            decoded += char(hexValue(fragment[p + 1]) * 16 + hexValue(fragment[p + 2]));
            p += 2;
        } else {
            decoded += fragment[p];
        }
    }
    if (!isUtf8(decoded))
        return std::nullopt;
    return decoded;
}

std::string_view fragmentName(std::string_view fragment)
{
    return fragment.substr(0, fragment.find(":~:"));
}

bool isDocumentTop(std::string_view decodedName)
{
    if (decodedName.size() != 3)
        return false;
    for (std::size_t k = 0; k < 3; ++k)
        if ((decodedName[k] | 0x20) != "top"[k])
            return false;
    return true;
}

std::string lowerCaseName(std::string_view name)
{
    std::string lower(name);
    bool ascii = true;
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        else if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    }
    // ICU counts in int32_t; no name a page defines is that long.
    if (ascii || !isUtf8(name) || name.size() > INT32_MAX / 4)
        return lower;
    // The root locale's full mapping, as toLowerCase() does (final sigma too).
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &error), &ucasemap_close);
    if (U_FAILURE(error))
        return std::string(name);
    lower.assign(name.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        error = U_ZERO_ERROR;
        const int32_t length = ucasemap_utf8ToLower(map.get(), lower.data(), int32_t(lower.size()), name.data(),
                                                    int32_t(name.size()), &error);
        if (U_SUCCESS(error)) {
            lower.resize(std::size_t(length));
            return lower;
        }
        if (error != U_BUFFER_OVERFLOW_ERROR)
            break;
        lower.assign(std::size_t(length), '\0');
    }
    return std::string(name);
}

namespace {

// "L<n>" at the start of text: n, and the rest after it; nothing when it is
// not there or n is no line (0, or past what fits).
std::optional<std::uint64_t> lineAt(std::string_view &text)
{
    if (text.size() < 2 || text[0] != 'L' || text[1] < '0' || text[1] > '9')
        return std::nullopt;
    std::uint64_t line = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), line);
    if (error != std::errc() || line == 0)
        return std::nullopt;
    text.remove_prefix(std::size_t(end - text.data()));
    return line;
}

} // namespace

bool namesLines(std::string_view name, std::uint64_t lineCount)
{
    const std::optional<std::uint64_t> first = lineAt(name);
    if (!first || *first > lineCount)
        return false;
    if (name.empty())
        return true;
    if (name[0] != '-')
        return false;
    name.remove_prefix(1);
    const std::optional<std::uint64_t> last = lineAt(name);
    return last && *last <= lineCount && name.empty();
}
