#include "fragment/fragmentmatch.h"

#include "document/asciichars.h"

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
