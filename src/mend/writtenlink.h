#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a link is written in a document's bytes, and what is written in its
// place to mend it: the pieces --fix needs to change the link's bytes and no
// others.

// The byte offsets of lines and columns as the document readers count them
// (both from 1, the column in characters: every byte but a UTF-8
// continuation byte; CR LF, CR and LF each end a line), a UTF-8 byte order
// mark left uncounted where `skipByteOrderMark` (as the Markdown reader
// does). The text is read once for its lines; a place costs the length of
// its line up to it.
class LineOffsets
{
public:
    LineOffsets(std::string_view text, bool skipByteOrderMark);

    // None when the text has no such place.
    std::optional<std::size_t> offsetOf(int line, int column) const;

private:
    std::string_view m_text;
    std::vector<std::size_t> m_starts; // of each line
};

// How long the link `link` (as the reader found it: character references
// decoded) is as written at `offset`: taken as it is, or, where
// `characterReferences` (HTML, an attribute's value), with references such
// as &amp; read. None when the bytes there do not read as the link (a
// Markdown destination with escapes, whose place is its link's "[").
std::optional<std::size_t> writtenLength(std::string_view text, std::size_t offset, std::string_view link,
                                         bool characterReferences);

// Where a Markdown reference definition ("[label]: URL", "[label]: <URL>")
// writes `link` as it reads, its destination's offset: a reference link is
// placed at its own "[", and its address is written there. None when no
// definition writes it so.
std::optional<std::size_t> definitionOffset(std::string_view text, std::string_view link);

// A fragment's or a path segment's name (decoded UTF-8) as a link writes it:
// what a URL may not hold as it is percent-encoded (spaces, quotes, '%',
// '#', '?', brackets, parentheses); other UTF-8 left as it is.
std::string encodedName(std::string_view name);

// What is written for a link in HTML: &, quotes and < > as references.
std::string htmlEscaped(std::string_view text);

struct LinkMend;

// The link written as `written` (its bytes in the document) mended as
// `mend` says, in the bytes of the same document (`html`: an attribute's
// value in HTML): only the fragment after its '#', the path's last segment
// or, for an address, the whole link (its fragment kept when the address has
// none). None when it cannot be written there safely, or the piece written
// (its %XX decoded) is not the name the mend replaces (no '#' to find, no
// segment, parentheses a Markdown destination would end at).
std::optional<std::string> mendedLink(std::string_view written, const LinkMend &mend, bool html);
