#pragma once

#include "html/htmltoken.h"

#include <string>
#include <string_view>
#include <vector>

// What a browser's tree builder decides about svg and math content, as far
// as tokenizing depends on it: in which namespace a start tag makes its
// element (an HTML one switches the content model after style, script,
// title and the rest; a foreign one never does), and whether a CDATA
// section is text. It keeps the elements open from the outermost svg or
// math inwards (none outside them: there everything is HTML): foreign
// elements, the HTML integration points (svg foreignObject, desc and
// title; math annotation-xml for HTML) and MathML text integration points
// (mi, mo, mn, ms, mtext), in which start tags make HTML elements again,
// and the HTML elements opened in those. An end tag closes the nearest
// open element of its name as the tree builder would, within the HTML
// elements up to their integration point when the current element is HTML;
// one that names nothing open inside is ignored (the elements outside svg
// and math are not known here). An HTML start tag that cannot be foreign
// (b, div, p, table, ...) ends the foreign elements up to an integration
// point; so do the end tags p and br.
class ForeignContent
{
public:
    // Deeper nesting makes no more elements open: memory stays bounded.
    static constexpr std::size_t maxOpen = 512;

    // Takes a start tag (its name lowercased) and returns the namespace its
    // element is made in.
    HtmlNamespace startTag(const HtmlTag &tag);
    void endTag(std::string_view name);
    // Whether "<![CDATA[" opens a CDATA section: the current element is
    // foreign.
    bool cdataIsText() const { return !m_open.empty() && m_open.back().ns != HtmlNamespace::Html; }
    bool inside() const { return !m_open.empty(); }
    void clear() { m_open.clear(); }

private:
    struct Element
    {
        std::string name;
        HtmlNamespace ns;
        bool htmlPoint = false; // an HTML integration point
        bool textPoint = false; // a MathML text integration point
        bool annotation = false; // math annotation-xml: svg in it is made as in HTML
    };
    HtmlNamespace htmlStartTag(const HtmlTag &tag);
    void push(Element element);
    // Closes the nearest open HTML element of that name from m_open[top]
    // down to the nearest element that is not HTML, if there is one.
    void closeHtml(std::string_view name, std::size_t top);

    std::vector<Element> m_open;
};
