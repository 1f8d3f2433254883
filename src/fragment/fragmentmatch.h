#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

// `fragment` with every %XX (two hex digits) turned into its byte; nothing
// when the result is not UTF-8. Other '%' signs stay as written.
std::optional<std::string> decodeFragment(std::string_view fragment);

// Whether a link's fragment (what follows '#', as written in the link) names
// a place in a document that defines `anchors` (ids, a names, heading
// anchors), the way a browser finds it: the empty fragment and "top" (in
// any ASCII case) are the document's top; otherwise an anchor equal to the
// fragment as written or, failing that, percent-decoded. Case matters.
bool fragmentMatches(std::string_view fragment, const std::unordered_set<std::string> &anchors);
