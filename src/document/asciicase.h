#pragma once

#include <cstddef>
#include <string_view>

// Whether text is lowerWord in any mix of ASCII case, as HTML compares its
// keywords and URLs their schemes: only A-Z fold, never a byte over 127.
inline bool equalsFolded(std::string_view text, std::string_view lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + 32) : text[i];
        if (c != lowerWord[i])
            return false;
    }
    return true;
}
