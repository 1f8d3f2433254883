#pragma once

#include "html/textspan.h"

#include <string_view>
#include <vector>

// The URLs of a srcset attribute value (img, source), in order, as pieces
// of the value, split by the HTML standard's srcset parsing rules: URLs are
// separated by commas, each may be followed by descriptors ("2x", "640w"),
// and a comma inside parentheses belongs to a descriptor.
std::vector<TextSpan> splitSrcset(std::string_view value);
