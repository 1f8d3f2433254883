#pragma once

#include "document/foundlink.h"
#include "html/htmlemitter.h"
#include "html/ignoreregions.h"
#include "html/textspan.h"

#include <optional>
#include <string_view>
#include <vector>

// Where the offsets of a piece of HTML stand in the document that holds it,
// as places of the IgnoreRegions the document shares among its pieces (a
// Markdown document's raw HTML).
class HtmlPlaces
{
public:
    using Place = IgnoreRegions::Place;
    virtual ~HtmlPlaces() = default;
    // Asked in increasing order of offset.
    virtual Place at(std::size_t offset) = 0;
    // The line after the one `offset` is on: where it begins and ends.
    virtual std::pair<Place, Place> lineAfter(std::size_t offset) = 0;
};

// The emitter that reads links: every URL a browser would load or follow
// from a page's tags and stylesheets, the page's base, and the fragment
// names it defines. It wakes up for tags only; text, comments and scripts
// pass by in the tokenizer. Elements count by the namespace the tokenizer
// puts them in: an svg image's href is a link, an svg video's src is not.
//
// The page's comments and data-korvel-ignore attributes say which links it
// asks not to check (IgnoreRegions); take() marks them.
class HtmlLinkReader : public HtmlEmitter
{
public:
    explicit HtmlLinkReader(std::string_view page);
    // A piece of a larger document: what it says of links not to check goes
    // into `regions`, at `places`, and its own links are not marked.
    HtmlLinkReader(std::string_view piece, IgnoreRegions &regions, HtmlPlaces &places);

    void startTag(const HtmlTag &tag) override;
    void endTag(const HtmlTag &tag) override;
    void comment(std::string_view text, std::size_t offset) override;

    // What was found, once the tokenizer has run over the whole page.
    DocumentLinks take();

private:
    void readHtmlElement(const HtmlTag &tag);
    void readForeignElement(const HtmlTag &tag); // of svg or math
    void addLink(std::string_view url, std::size_t inputOffset);
    void addValue(const HtmlAttribute &attribute);
    void addPieces(const HtmlAttribute &attribute, const std::vector<TextSpan> &pieces);
    void addStyleSheet(std::size_t begin, std::size_t end);

    std::string_view m_page;
    IgnoreRegions m_ownRegions;
    IgnoreRegions *m_regions = &m_ownRegions;
    HtmlPlaces *m_places = nullptr; // null: places are the page's offsets
    DocumentLinks m_found;
    std::vector<std::size_t> m_offsets; // of each link in m_found, in the page
    bool m_hasBase = false;
    std::optional<std::size_t> m_styleStart; // where an open <style>'s text begins
};
