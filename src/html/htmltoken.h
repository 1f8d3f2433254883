#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The tokens an HtmlTokenizer hands its emitter. Every view points into the
// tokenizer's own buffers or the input, and is valid only during the call
// that receives it.

// One attribute of a tag. Names are lowercased; values have their character
// references decoded.
struct HtmlAttribute
{
    std::string_view name;
    std::string_view value;
    // Where the value starts in the input (after an opening quote) and ends
    // (before a closing quote). For an attribute written without a value,
    // both are where the name ends.
    std::size_t valueOffset = 0;
    std::size_t valueEnd = 0;
    // True when the value is exactly the input between valueOffset and
    // valueEnd (no reference decoded, no byte replaced), so an index into the
    // value plus valueOffset is its offset in the input.
    bool valueAsWritten = true;
};

// The namespace a browser makes an element in.
enum class HtmlNamespace : unsigned char { Html, Svg, MathMl };

// A start or end tag.
struct HtmlTag
{
    std::string_view name; // lowercased
    std::span<const HtmlAttribute> attributes; // in source order; of duplicate names only the first
    bool selfClosing = false;
    std::size_t offset = 0; // of its '<' in the input
    std::size_t end = 0;    // just past its '>'
    // Of a start tag: where a browser makes its element (inside svg or
    // math, HTML again inside foreignObject and the like). Always Html when
    // the tokenizer does not follow elements.
    HtmlNamespace ns = HtmlNamespace::Html;

    // The attribute of that (lowercase) name, or null.
    const HtmlAttribute *attribute(std::string_view attributeName) const
    {
        for (const HtmlAttribute &a : attributes)
            if (a.name == attributeName)
                return &a;
        return nullptr;
    }
};

// A DOCTYPE. A missing name or identifier differs from an empty one.
struct HtmlDoctype
{
    std::string_view name;
    std::string_view publicId;
    std::string_view systemId;
    bool hasName = false;
    bool hasPublicId = false;
    bool hasSystemId = false;
    bool forceQuirks = false;
};
