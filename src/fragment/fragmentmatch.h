#pragma once

#include <optional>
#include <string>
#include <string_view>

// `fragment` with every %XX (two hex digits) turned into its byte; nothing
// when the result is not UTF-8. Other '%' signs stay as written.
std::optional<std::string> decodeFragment(std::string_view fragment);

// The part of a link's fragment (what follows '#', as written) that names a
// place: a fragment directive, ":~:" and all after it (a text fragment
// "#:~:text=..." or "#intro:~:text=..."), is an instruction to the browser,
// which takes it off before it looks for the name.
std::string_view fragmentName(std::string_view fragment);

// Whether a fragment's name, percent-decoded, is "top" in any ASCII case:
// a browser's name for the document's top when nothing else has it.
bool isDocumentTop(std::string_view decodedName);

// Whether a link's fragment names a place in a document, found the way a
// browser finds it: the directive left out (fragmentName()), an empty name
// is the document's top; else the name as written, then percent-decoded, is
// asked of `defines` (a callable taking std::string_view: whether the
// document has an element with that id or name); else "top" is the top.
// Case matters. Every kind of document and every way its names are kept
// (files read, web pages' hashes) judges fragments by this one rule.
template <typename Defines>
bool fragmentMatches(std::string_view fragment, const Defines &defines)
{
    const std::string_view name = fragmentName(fragment);
    if (name.empty() || defines(name))
        return true;
    if (name.find('%') == std::string_view::npos)
        return isDocumentTop(name);
    const std::optional<std::string> decoded = decodeFragment(name);
    return decoded && (defines(std::string_view(*decoded)) || isDocumentTop(*decoded));
}
