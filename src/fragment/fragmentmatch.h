#pragma once

#include <cstdint>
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

// What a fragment is asked of: the kind of document, which decides how its
// places are named, and what the rule needs to know of it besides its names.
struct FragmentTarget
{
    enum class Kind {
        // An HTML page, or any document read for its names (a local HTML or
        // Markdown file): an id or name as written, case and all.
        Page,
        // A Markdown file as GitHub shows it rendered: the ids there are the
        // document's names with "user-content-" before them, and the page's
        // script finds a place by the fragment with or without that prefix,
        // as written or in lower case.
        RenderedMarkdown,
        // A file as GitHub shows its lines of code: "L10" is its tenth line,
        // "L10-L20" those lines; each number from 1 to lineCount.
        CodeFile,
    };
    Kind kind = Kind::Page;
    std::uint64_t lineCount = 0; // CodeFile: how many lines it has
};

// The name in lower case, as JavaScript's toLowerCase() makes it (UTF-8;
// anything that is not UTF-8 is left as it is).
std::string lowerCaseName(std::string_view name);
// Whether name is "L<n>" or "L<n>-L<m>" with every line from 1 to lineCount.
bool namesLines(std::string_view name, std::uint64_t lineCount);

// Whether a link's fragment names a place in a document, found the way a
// browser finds it: the directive left out (fragmentName()), an empty name
// is the document's top; else the name as written, then percent-decoded, is
// looked for as the target's kind names its places (FragmentTarget::Kind),
// asking `defines` (a callable taking std::string_view: whether the
// document has a place of that name: an element's id or name, a heading's
// anchor); else "top" is the top. Every kind of document and every way its
// names are kept (files read, web pages' hashes) judges fragments by this
// one rule.
template <typename Defines>
bool fragmentMatches(std::string_view fragment, const FragmentTarget &target, const Defines &defines)
{
    const auto names = [&](std::string_view candidate) {
        switch (target.kind) {
        case FragmentTarget::Kind::Page:
            return bool(defines(candidate));
        case FragmentTarget::Kind::RenderedMarkdown: {
            constexpr std::string_view prefix = "user-content-";
            const auto definesBare = [&](std::string_view name) {
                return defines(name) || (name.starts_with(prefix) && defines(name.substr(prefix.size())));
            };
            if (definesBare(candidate))
                return true;
            const std::string lower = lowerCaseName(candidate);
            return lower != candidate && definesBare(lower);
        }
        case FragmentTarget::Kind::CodeFile:
            return namesLines(candidate, target.lineCount);
        }
        return false;
    };
    const std::string_view name = fragmentName(fragment);
    if (name.empty() || names(name))
        return true;
    if (name.find('%') == std::string_view::npos)
        return isDocumentTop(name);
    const std::optional<std::string> decoded = decodeFragment(name);
    return decoded && (names(std::string_view(*decoded)) || isDocumentTop(*decoded));
}
