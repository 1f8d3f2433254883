#pragma once

#include "document/foundlink.h"

class HtmlPlaces;
class IgnoreRegions;

#include <string_view>

// Every link of an HTML page (UTF-8 or any ASCII-compatible encoding) that a
// browser would load or follow, with its line and column; the page's base
// (the first <base href>); and its anchors (every id and every <a name>).
// Links in comments, in scripts' text and in form actions are not links.
// Empty URLs (the page itself) are left out. The links the page asks not to
// check (korvel-check-disable comments, data-korvel-ignore; see
// IgnoreRegions) are marked with why.
DocumentLinks readHtmlLinks(std::string_view page);

// The same of a piece of a larger document, whose comments and elements go
// into `regions` at `places` (see HtmlLinkReader); its links are not marked.
DocumentLinks readHtmlLinks(std::string_view piece, IgnoreRegions &regions, HtmlPlaces &places);
