#pragma once

#include "document/foundlink.h"
#include "html/htmlemitter.h"
#include "html/textspan.h"

#include <optional>
#include <string_view>
#include <vector>

// The emitter that reads links: every URL a browser would load or follow
// from a page's tags and stylesheets, the page's base, and the fragment
// names it defines. It wakes up for tags only; text, comments and scripts
// pass by in the tokenizer. Elements count by the namespace the tokenizer
// puts them in: an svg image's href is a link, an svg video's src is not.
class HtmlLinkReader : public HtmlEmitter
{
public:
    explicit HtmlLinkReader(std::string_view page);

    void startTag(const HtmlTag &tag) override;
    void endTag(const HtmlTag &tag) override;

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
    DocumentLinks m_found;
    std::vector<std::size_t> m_offsets; // of each link in m_found, in the page
    bool m_hasBase = false;
    std::optional<std::size_t> m_styleStart; // where an open <style>'s text begins
};
