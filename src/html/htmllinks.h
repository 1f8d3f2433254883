#pragma once

#include "document/foundlink.h"

#include <string_view>

// Every link of an HTML page (UTF-8 or any ASCII-compatible encoding) that a
// browser would load or follow, with its line and column; the page's base
// (the first <base href>); and its anchors (every id and every <a name>).
// Links in comments, in scripts' text and in form actions are not links.
// Empty URLs (the page itself) are left out.
DocumentLinks readHtmlLinks(std::string_view page);
