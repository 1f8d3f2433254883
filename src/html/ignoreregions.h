#pragma once

#include "document/foundlink.h"
#include "html/htmltoken.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The parts of a document whose links its author asked not to check: from
// <!-- korvel-check-disable --> to <!-- korvel-check-enable --> (or the
// end), the line after <!-- korvel-check-disable-next-line -->, and an
// element with a data-korvel-ignore attribute with all it holds.
//
// Where an ignored element ends is worked out as a browser's tree builder
// would, closely enough for that: a void element (img, br) holds nothing, a
// start tag closes the elements it implies the end of (a <div> an open <p>,
// an <li> an open <li>, a row an open row), an end tag closes the nearest
// open element of its name with all opened after it, one that names no
// element opened since closes an element around it and so the ignored one,
// and the end of the document closes everything. Only what is inside an
// ignored element is followed: the rest of a page costs a look at each
// start tag's attributes.
//
// Places are numbers that grow through the document, told in that order: a
// page's byte offsets, or a Markdown document's lines and columns. Work is
// linear in the tags; memory is bounded by the depth it follows.
class IgnoreRegions
{
public:
    using Place = std::uint64_t;

    // A comment's text; `at` is where it starts, and [lineBegin, lineEnd)
    // the line after the one it ends on.
    void comment(std::string_view text, Place at, Place lineBegin, Place lineEnd);
    // A start tag from `at` to just past its '>' at `end`.
    void startTag(const HtmlTag &tag, Place at, Place end);
    void endTag(std::string_view name, Place at);
    // The document ends at `end`: what is open ends there. Then at() may be
    // asked.
    void finish(Place end);

    // Why a link at `place` is not to be checked; None for most.
    IgnoredBy at(Place place) const;
    // Whether any part is to be ignored (after finish()).
    bool any() const { return !m_regions.empty(); }

private:
    struct Region
    {
        Place begin;
        Place end; // past its last place
        IgnoredBy by;
    };
    void add(Place begin, Place end, IgnoredBy by);
    void popTo(std::size_t depth, Place at);
    void closeImplied(std::string_view name, Place at);

    std::vector<Region> m_regions;
    // The ignored element and the elements open inside it, outermost
    // first; only followed while one is open.
    std::vector<std::string> m_open;
    std::size_t m_unfollowed = 0; // elements opened past the depth followed
    bool m_disabled = false;
    Place m_disabledFrom = 0;
    bool m_ignoring = false;
    Place m_ignoredFrom = 0;
};
