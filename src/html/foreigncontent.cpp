#include "html/foreigncontent.h"

#include "document/asciicase.h"

namespace {

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (name == n)
            return true;
    return false;
}

// The start tags that end svg and math content in a browser's tree builder
// (font only with certain attributes; left out).
bool breaksOut(std::string_view name)
{
    return oneOf(name, {"b",    "big",  "blockquote", "body",    "br",     "center", "code",   "dd",  "div",
                        "dl",   "dt",   "em",         "embed",   "h1",     "h2",     "h3",     "h4",  "h5",
                        "h6",   "head", "hr",         "i",       "img",    "li",     "listing", "menu", "meta",
                        "nobr", "ol",   "p",          "pre",     "ruby",   "s",      "small",  "span", "strike",
                        "strong", "sub", "sup",       "table",   "tt",     "u",      "ul",     "var"});
}

// HTML elements that never hold content: nothing stays open for them.
bool isVoid(std::string_view name)
{
    return oneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
                        "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

} // namespace

void ForeignContent::push(Element element)
{
    if (m_open.size() < maxOpen)
        m_open.push_back(std::move(element));
}

HtmlNamespace ForeignContent::htmlStartTag(const HtmlTag &tag)
{
    if (tag.name == "svg" || tag.name == "math") {
        if (!tag.selfClosing)
            push({std::string(tag.name), tag.name == "svg" ? HtmlNamespace::Svg : HtmlNamespace::MathMl});
        return tag.name == "svg" ? HtmlNamespace::Svg : HtmlNamespace::MathMl;
    }
    // Outside svg and math nothing is kept; inside, an HTML element stays
    // open until its end tag (a self-closing flag means nothing to it).
    if (!m_open.empty() && !isVoid(tag.name))
        push({std::string(tag.name), HtmlNamespace::Html});
    return HtmlNamespace::Html;
}

HtmlNamespace ForeignContent::startTag(const HtmlTag &tag)
{
    if (m_open.empty() || m_open.back().ns == HtmlNamespace::Html)
        return htmlStartTag(tag);
    const Element &current = m_open.back();
    if (current.htmlPoint || (current.annotation && tag.name == "svg")
        || (current.textPoint && tag.name != "mglyph" && tag.name != "malignmark"))
        return htmlStartTag(tag);
    if (breaksOut(tag.name)) {
        while (!m_open.empty() && m_open.back().ns != HtmlNamespace::Html && !m_open.back().htmlPoint
               && !m_open.back().textPoint)
            m_open.pop_back();
        return htmlStartTag(tag);
    }
    const HtmlNamespace ns = current.ns;
    if (tag.selfClosing)
        return ns;
    Element element{std::string(tag.name), ns};
    if (ns == HtmlNamespace::Svg) {
        element.htmlPoint = tag.name == "foreignobject" || tag.name == "desc" || tag.name == "title";
    } else if (tag.name == "annotation-xml") {
        element.annotation = true;
        const HtmlAttribute *encoding = tag.attribute("encoding");
        element.htmlPoint = encoding
                            && (equalsFolded(encoding->value, "text/html")
                                || equalsFolded(encoding->value, "application/xhtml+xml"));
    } else {
        element.textPoint = oneOf(tag.name, {"mi", "mo", "mn", "ms", "mtext"});
    }
    push(std::move(element));
    return ns;
}

void ForeignContent::closeHtml(std::string_view name, std::size_t top)
{
    for (std::size_t i = top + 1; i-- > 0 && m_open[i].ns == HtmlNamespace::Html;) {
        if (m_open[i].name == name) {
            m_open.resize(i);
            return;
        }
    }
}

void ForeignContent::endTag(std::string_view name)
{
    if (m_open.empty())
        return;
    if (m_open.back().ns == HtmlNamespace::Html) {
        closeHtml(name, m_open.size() - 1);
        return;
    }
    if (name == "p" || name == "br") {
        while (!m_open.empty() && m_open.back().ns != HtmlNamespace::Html && !m_open.back().htmlPoint
               && !m_open.back().textPoint)
            m_open.pop_back();
        if (!m_open.empty() && m_open.back().ns == HtmlNamespace::Html)
            closeHtml(name, m_open.size() - 1);
        return;
    }
    // From the current element down, through foreign ones, to one of that
    // name; an HTML element on the way takes the end tag by HTML's rules.
    for (std::size_t i = m_open.size(); i-- > 0;) {
        if (m_open[i].ns == HtmlNamespace::Html) {
            closeHtml(name, i);
            return;
        }
        if (m_open[i].name == name) {
            m_open.resize(i);
            return;
        }
    }
}
