#pragma once

#include "htmltoken.h"

#include <cstddef>
#include <string_view>

// Where the byte at `index` of an attribute's decoded value came from in the
// input the tokenizer read: the same offset plus index for a value taken as
// written, else found by reading the written value again reference by
// reference. An index inside a decoded reference gives the offset after it.
std::size_t inputOffsetOf(const HtmlAttribute &attribute, std::string_view input, std::size_t index);
