#include "html/htmllinkreader.h"

#include "document/asciicase.h"
#include "html/attributeoffset.h"
#include "html/cssurls.h"
#include "html/refreshurl.h"
#include "html/srcset.h"
#include "html/textposition.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

bool isWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Whether a <link rel> names only connections to warm up: its href is an
// origin the browser connects to, never a resource it loads.
bool onlyWarmsUpConnections(std::string_view rel)
{
    bool any = false;
    std::size_t p = 0;
    while (p < rel.size()) {
        while (p < rel.size() && isWhitespace(rel[p]))
            ++p;
        const std::size_t start = p;
        while (p < rel.size() && !isWhitespace(rel[p]))
            ++p;
        if (p == start)
            break;
        const std::string_view token = rel.substr(start, p - start);
        if (!equalsFolded(token, "preconnect") && !equalsFolded(token, "dns-prefetch"))
            return false;
        any = true;
    }
    return any;
}

enum class UrlKind { None, Whole, Srcset, Refresh };

// Which attributes of which elements hold URLs a browser loads or follows.
// A form's action is not among them: nothing goes there until a user sends
// the form.
UrlKind urlKind(std::string_view element, std::string_view attribute, bool special)
{
    if (attribute == "href")
        return element == "a" || element == "area" || (element == "link" && !special) ? UrlKind::Whole
                                                                                        : UrlKind::None;
    // A browser reads <image> as <img>.
    if (attribute == "src")
        return element == "img" || element == "image" || element == "source" || element == "script"
                       || element == "iframe" || element == "frame" || element == "video" || element == "audio"
                       || element == "embed" || element == "track" || (element == "input" && special)
                   ? UrlKind::Whole
                   : UrlKind::None;
    if (attribute == "srcset")
        return element == "img" || element == "source" ? UrlKind::Srcset : UrlKind::None;
    if (attribute == "poster")
        return element == "video" ? UrlKind::Whole : UrlKind::None;
    if (attribute == "data")
        return element == "object" ? UrlKind::Whole : UrlKind::None;
    if (attribute == "content")
        return element == "meta" && special ? UrlKind::Refresh : UrlKind::None;
    return UrlKind::None;
}

// The same inside svg: links, images, uses of other documents' parts,
// scripts and filter images, by href or the older xlink:href (href wins
// when both are there).
UrlKind svgUrlKind(std::string_view element, std::string_view attribute, bool hasHref)
{
    if (attribute != "href" && (attribute != "xlink:href" || hasHref))
        return UrlKind::None;
    return element == "a" || element == "image" || element == "use" || element == "script" || element == "feimage"
               ? UrlKind::Whole
               : UrlKind::None;
}

} // namespace

HtmlLinkReader::HtmlLinkReader(std::string_view page) : m_page(page) {}

HtmlLinkReader::HtmlLinkReader(std::string_view piece, IgnoreRegions &regions, HtmlPlaces &places)
    : m_page(piece), m_regions(&regions), m_places(&places)
{
}

void HtmlLinkReader::comment(std::string_view text, std::size_t offset)
{
    if (text.find("korvel-check-") == std::string_view::npos)
        return;
    // Such a comment holds no '>' before its end.
    std::size_t end = m_page.find('>', offset + 4);
    if (end == std::string_view::npos)
        end = m_page.size();
    if (m_places) {
        const IgnoreRegions::Place at = m_places->at(offset);
        const auto [begin, lineEnd] = m_places->lineAfter(end);
        m_regions->comment(text, at, begin, lineEnd);
        return;
    }
    std::size_t next = m_page.find_first_of("\r\n", end);
    std::size_t lineEnd = next;
    if (next == std::string_view::npos) {
        next = lineEnd = m_page.size();
    } else {
        next += m_page.substr(next, 2) == "\r\n" ? 2 : 1;
        lineEnd = std::min(m_page.find_first_of("\r\n", next), m_page.size());
    }
    m_regions->comment(text, offset, next, lineEnd);
}

void HtmlLinkReader::addLink(std::string_view url, std::size_t inputOffset)
{
    // Lines and columns are counted once, in take(), in page order.
    m_found.links.push_back({std::string(url), 0, 0});
    m_offsets.push_back(inputOffset);
}

void HtmlLinkReader::addValue(const HtmlAttribute &attribute)
{
    // The URL parser drops blanks around a URL; an empty one names the page
    // itself and is nothing to check.
    const std::string_view value = attribute.value;
    std::size_t begin = 0, end = value.size();
    while (begin < end && isWhitespace(value[begin]))
        ++begin;
    while (end > begin && isWhitespace(value[end - 1]))
        --end;
    if (begin == end)
        return;
    addLink(value.substr(begin, end - begin), AttributeOffsets(attribute, m_page).at(begin));
}

void HtmlLinkReader::addPieces(const HtmlAttribute &attribute, const std::vector<TextSpan> &pieces)
{
    AttributeOffsets offsets(attribute, m_page);
    for (const TextSpan &piece : pieces)
        addLink(piece.in(attribute.value), offsets.at(piece.offset));
}

void HtmlLinkReader::addStyleSheet(std::size_t begin, std::size_t end)
{
    // Raw text: what the tokenizer passed over is the stylesheet as written.
    const std::string_view css = m_page.substr(begin, end - begin);
    for (const TextSpan &piece : findCssUrls(css))
        addLink(piece.in(css), begin + piece.offset);
}

void HtmlLinkReader::startTag(const HtmlTag &tag)
{
    if (m_places)
        m_regions->startTag(tag, m_places->at(tag.offset), m_places->at(tag.end));
    else
        m_regions->startTag(tag, tag.offset, tag.end);
    const std::string_view element = tag.name;
    if (element == "style" && !tag.selfClosing && tag.ns != HtmlNamespace::MathMl)
        m_styleStart = tag.end;
    if (tag.ns == HtmlNamespace::Html)
        readHtmlElement(tag);
    else
        readForeignElement(tag);
}

void HtmlLinkReader::readForeignElement(const HtmlTag &tag)
{
    const bool svg = tag.ns == HtmlNamespace::Svg;
    const bool hasHref = svg && tag.attribute("href");
    for (const HtmlAttribute &attribute : tag.attributes) {
        if (attribute.name == "id") {
            if (!attribute.value.empty())
                m_found.anchors.emplace_back(attribute.value);
        } else if (attribute.name == "style") {
            addPieces(attribute, findCssUrls(attribute.value));
        } else if (svg && svgUrlKind(tag.name, attribute.name, hasHref) == UrlKind::Whole) {
            addValue(attribute);
        }
    }
}

void HtmlLinkReader::readHtmlElement(const HtmlTag &tag)
{
    const std::string_view element = tag.name;
    // What makes an attribute of this element a URL or not: a meta that
    // refreshes, an input that is an image button, a link that only warms
    // up a connection.
    bool special = false;
    if (element == "meta") {
        const HtmlAttribute *equiv = tag.attribute("http-equiv");
        special = equiv && equalsFolded(equiv->value, "refresh");
    } else if (element == "input") {
        const HtmlAttribute *type = tag.attribute("type");
        special = type && equalsFolded(type->value, "image");
    } else if (element == "link") {
        const HtmlAttribute *rel = tag.attribute("rel");
        special = rel && onlyWarmsUpConnections(rel->value);
    } else if (element == "base" && !m_hasBase) {
        // Only the first base with an href counts.
        if (const HtmlAttribute *href = tag.attribute("href")) {
            m_hasBase = true;
            m_found.base = std::string(href->value);
        }
    }
    // Attributes in source order, so links come in document order.
    for (const HtmlAttribute &attribute : tag.attributes) {
        if (attribute.name == "id" || (attribute.name == "name" && element == "a")) {
            if (!attribute.value.empty())
                m_found.anchors.emplace_back(attribute.value);
            continue;
        }
        if (attribute.name == "style") {
            addPieces(attribute, findCssUrls(attribute.value));
            continue;
        }
        switch (urlKind(element, attribute.name, special)) {
        case UrlKind::None:
            break;
        case UrlKind::Whole:
            addValue(attribute);
            break;
        case UrlKind::Srcset:
            addPieces(attribute, splitSrcset(attribute.value));
            break;
        case UrlKind::Refresh:
            if (const std::optional<TextSpan> url = refreshUrl(attribute.value))
                addPieces(attribute, {*url});
            break;
        }
    }
}

void HtmlLinkReader::endTag(const HtmlTag &tag)
{
    m_regions->endTag(tag.name, m_places ? m_places->at(tag.offset) : tag.offset);
    if (tag.name == "style" && m_styleStart) {
        addStyleSheet(*m_styleStart, tag.offset);
        m_styleStart.reset();
    }
}

DocumentLinks HtmlLinkReader::take()
{
    if (m_styleStart) { // a stylesheet the page never closed runs to its end
        addStyleSheet(*m_styleStart, m_page.size());
        m_styleStart.reset();
    }
    // Links come in page order: a stylesheet inside svg, whose text is
    // markup, gives its URLs after the links of the tags within it.
    std::vector<std::size_t> order(m_offsets.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    if (!std::is_sorted(m_offsets.begin(), m_offsets.end()))
        std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return m_offsets[a] < m_offsets[b]; });
    DocumentLinks found;
    found.base = std::move(m_found.base);
    found.anchors = std::move(m_found.anchors);
    found.links.reserve(order.size());
    const bool marks = !m_places;
    if (marks)
        m_regions->finish(m_page.size());
    TextPosition position(m_page);
    for (std::size_t i : order) {
        FoundLink &link = found.links.emplace_back(std::move(m_found.links[i]));
        const TextPosition::LineColumn where = position.at(m_offsets[i]);
        link.line = where.line;
        link.column = where.column;
        if (marks && m_regions->any())
            link.ignoredBy = m_regions->at(m_offsets[i]);
    }
    m_found = {};
    m_offsets.clear();
    return found;
}
