#pragma once

#include "html/textspan.h"

#include <string_view>
#include <vector>

// The URLs a stylesheet or a style attribute loads, in order, as pieces of
// the text: url(...) with or without quotes, and the string of an @import.
// Comments and other strings hold none. Escapes stay as written.
std::vector<TextSpan> findCssUrls(std::string_view css);
