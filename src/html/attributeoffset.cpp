#include "html/attributeoffset.h"

#include "html/characterreference.h"

AttributeOffsets::AttributeOffsets(const HtmlAttribute &attribute, std::string_view input)
    : m_attribute(attribute), m_input(input), m_raw(attribute.valueOffset)
{
}

std::size_t AttributeOffsets::at(std::size_t index)
{
    if (m_attribute.valueAsWritten)
        return m_attribute.valueOffset + index;
    if (index < m_decoded) { // asked out of order: read again from the start
        m_raw = m_attribute.valueOffset;
        m_decoded = 0;
    }
    // The same steps as the tokenizer's, counting instead of copying.
    const std::size_t end = m_attribute.valueEnd < m_input.size() ? m_attribute.valueEnd : m_input.size();
    while (m_decoded < index && m_raw < end) {
        const char c = m_input[m_raw];
        if (c == '&') {
            const CharacterReference ref = readCharacterReference(m_input.substr(m_raw + 1), true);
            m_raw += 1 + ref.length;
            m_decoded += ref.length == 0 ? 1 : ref.textLength;
        } else if (c == '\0') {
            m_raw += 1;
            m_decoded += 3; // U+FFFD
        } else if (c == '\r') {
            m_raw += m_raw + 1 < end && m_input[m_raw + 1] == '\n' ? 2 : 1;
            m_decoded += 1;
        } else {
            m_raw += 1;
            m_decoded += 1;
        }
    }
    return m_raw;
}
