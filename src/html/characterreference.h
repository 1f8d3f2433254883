#pragma once

#include <cstddef>
#include <string_view>

// A character reference read after an '&': how many bytes of the input it
// took (after the '&') and the UTF-8 text it stands for. length 0 means
// there was no reference and the '&' stands for itself.
struct CharacterReference
{
    std::size_t length = 0;
    char text[8] = {};
    std::size_t textLength = 0;

    std::string_view decoded() const { return {text, textLength}; }
};

// Reads the reference that starts right after an '&' (`rest` is everything
// after it), by the HTML tokenization rules: numeric references with their
// replacements, and the longest name in the named reference table. Inside an
// attribute value, a name not ended by ';' and followed by '=' or a letter or
// digit stands for itself, as browsers keep such query strings intact.
CharacterReference readCharacterReference(std::string_view rest, bool inAttribute);
