#pragma once

#include "html/textspan.h"

#include <optional>
#include <string_view>

// The URL of a <meta http-equiv="refresh"> content value ("5; url=next.html"),
// as a piece of the value, by the HTML standard's declarative refresh rules;
// none when the value only reloads the page or is not a refresh at all.
std::optional<TextSpan> refreshUrl(std::string_view content);
