#include "markdown/githubslug.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <climits>
#include <unordered_map>

namespace {

// UTF-8 to UTF-16, invalid sequences as U+FFFD.
std::u16string toUtf16(std::string_view text)
{
    // ICU counts in int32_t; a heading longer than this is not a heading.
    if (text.size() > INT32_MAX / 4)
        text = text.substr(0, INT32_MAX / 4);
    std::u16string result(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8WithSub(result.data(), int32_t(result.size()), &length, text.data(),
                         int32_t(text.size()), 0xFFFD, nullptr, &error);
    result.resize(U_SUCCESS(error) ? std::size_t(length) : 0);
    return result;
}

// Full lower-case mapping with the root locale, as JavaScript's toLowerCase
// does (final sigma included).
std::u16string toLower(const std::u16string &text)
{
    std::u16string result(text.size() + 16, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length = u_strToLower(result.data(), int32_t(result.size()), text.data(),
                                            int32_t(text.size()), "", &error);
        if (U_SUCCESS(error)) {
            result.resize(std::size_t(length));
            return result;
        }
        if (error != U_BUFFER_OVERFLOW_ERROR)
            break;
        result.assign(std::size_t(length), u'\0');
    }
    return {};
}

bool keeps(UChar32 c)
{
    if (c == '-' || u_hasBinaryProperty(c, UCHAR_ALPHABETIC))
        return true;
    switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

void appendUtf8(std::string &out, UChar32 c)
{
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    out.append(bytes, std::size_t(length));
}

} // namespace

std::string githubHeadingSlug(std::string_view headingText)
{
    const std::u16string lower = toLower(toUtf16(headingText));
    std::string slug;
    slug.reserve(lower.size());
    for (int32_t i = 0; i < int32_t(lower.size());) {
        UChar32 c;
        U16_NEXT(lower.data(), i, int32_t(lower.size()), c);
        if (c == ' ')
            slug += '-';
        else if (keeps(c))
            appendUtf8(slug, c);
    }
    return slug;
}

std::vector<std::string> uniqueHeadingAnchors(const std::vector<std::string> &slugs)
{
    // For each anchor taken, how many times its slug has been repeated.
    std::unordered_map<std::string, int> taken;
    std::vector<std::string> anchors;
    anchors.reserve(slugs.size());
    for (const std::string &slug : slugs) {
        std::string anchor = slug;
        while (taken.contains(anchor))
            anchor = slug + '-' + std::to_string(++taken[slug]);
        taken.emplace(anchor, 0);
        anchors.push_back(std::move(anchor));
    }
    return anchors;
}
