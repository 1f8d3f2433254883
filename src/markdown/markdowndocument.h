#pragma once

#include "document/foundlink.h"

#include <string_view>

// A Markdown document's links as a browser shows it rendered: those of the
// Markdown (readMarkdown) and those of the raw HTML in it, as the HTML link
// reader finds them, each placed where it is written in the document, all
// in document order; anchors of both. A <base> in the HTML changes nothing
// (a rendered document's links resolve against the document).
// *truncated, when asked, says whether the text was cut to its limit.
DocumentLinks readMarkdownDocument(std::string_view text, bool *truncated = nullptr);
