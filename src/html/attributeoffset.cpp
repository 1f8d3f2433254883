#include "attributeoffset.h"

#include "characterreference.h"

std::size_t inputOffsetOf(const HtmlAttribute &attribute, std::string_view input, std::size_t index)
{
    if (attribute.valueAsWritten)
        return attribute.valueOffset + index;
    // The same steps as the tokenizer's, counting instead of copying.
    std::size_t raw = attribute.valueOffset;
    std::size_t decoded = 0;
    const std::size_t end = attribute.valueEnd < input.size() ? attribute.valueEnd : input.size();
    while (decoded < index && raw < end) {
        const char c = input[raw];
        if (c == '&') {
            const CharacterReference ref = readCharacterReference(input.substr(raw + 1), true);
            raw += 1 + ref.length;
            decoded += ref.length == 0 ? 1 : ref.textLength;
        } else if (c == '\0') {
            raw += 1;
            decoded += 3; // U+FFFD
        } else if (c == '\r') {
            raw += raw + 1 < end && input[raw + 1] == '\n' ? 2 : 1;
            decoded += 1;
        } else {
            raw += 1;
            decoded += 1;
        }
    }
    return raw;
}
