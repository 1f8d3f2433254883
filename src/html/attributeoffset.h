#pragma once

#include "html/htmltoken.h"

#include <cstddef>
#include <string_view>

// Where bytes of an attribute's decoded value came from in the input the
// tokenizer read: the same offset plus the index for a value taken as
// written, else found by reading the written value again reference by
// reference. Asked in increasing order of index, it reads the value once;
// an index inside a decoded reference gives the offset after it.
class AttributeOffsets
{
public:
    AttributeOffsets(const HtmlAttribute &attribute, std::string_view input);

    std::size_t at(std::size_t index);

private:
    const HtmlAttribute &m_attribute;
    std::string_view m_input;
    std::size_t m_raw;          // an input offset within the written value...
    std::size_t m_decoded = 0;  // ...and the index in the decoded value it gave
};
