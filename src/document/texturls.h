#pragma once

#include "document/foundlink.h"

#include <string_view>
#include <vector>

// The URLs written in plain text (any ASCII-compatible encoding), as a
// reader of a README or a log would see them: an http, https, ftp or file
// URL with its scheme, up to the first blank, quote or angle bracket, with
// the sentence's punctuation after it left out (".", ",", ";", a ")" that
// closes nothing in the URL, ...). Line and column as in FoundLink.
std::vector<FoundLink> findTextUrls(std::string_view text);
