#include "html/ignoreregions.h"

#include <algorithm>
#include <array>

namespace {

// Deeper than this the elements are counted, not named: a page of a
// million unclosed <div>s costs no more than a page of a thousand.
constexpr std::size_t MaxDepth = 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

template <std::size_t N>
bool oneOf(std::string_view name, const std::array<std::string_view, N> &names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold anything.
constexpr std::array<std::string_view, 17> VoidElements{"area", "base",  "basefont", "bgsound", "br",    "col",
                                                        "embed", "frame", "hr",       "img",     "input", "keygen",
                                                        "link", "meta",  "param",    "source",  "track"};

// The start tags that end an open <p>.
constexpr std::array<std::string_view, 35> ClosesParagraph{
    "address", "article", "aside",   "blockquote", "center",  "details", "dialog", "dir",     "div",
    "dl",      "dd",      "dt",      "fieldset",   "figcaption", "figure", "footer", "form",  "h1",
    "h2",      "h3",      "h4",      "h5",         "h6",      "header",  "hgroup", "hr",      "li",
    "main",    "menu",    "nav",     "ol",         "p",       "pre",     "section", "table"};

// Where the search for an element to close stops (roughly the scopes of
// the tree builder).
constexpr std::array<std::string_view, 10> ParagraphScope{"applet", "button", "caption", "html",     "marquee",
                                                          "object", "table",  "td",      "template", "th"};
constexpr std::array<std::string_view, 11> ListScope{"applet", "caption", "html", "marquee", "object", "ol",
                                                     "table",  "td",      "template", "th",  "ul"};
constexpr std::array<std::string_view, 10> DefinitionScope{"applet", "caption", "dl", "html",     "marquee",
                                                           "object", "table",   "td", "template", "th"};
constexpr std::array<std::string_view, 6> RowScope{"html", "table", "tbody", "template", "tfoot", "thead"};
constexpr std::array<std::string_view, 4> CellScope{"html", "table", "template", "tr"};
constexpr std::array<std::string_view, 3> SectionScope{"html", "table", "template"};
constexpr std::array<std::string_view, 5> OptionScope{"datalist", "html", "optgroup", "select", "template"};

} // namespace

void IgnoreRegions::add(Place begin, Place end, IgnoredBy by)
{
    if (end > begin)
        m_regions.push_back({begin, end, by});
}

void IgnoreRegions::comment(std::string_view text, Place at, Place lineBegin, Place lineEnd)
{
    const std::string_view directive = trimmed(text);
    if (directive == "korvel-check-disable") {
        if (!m_disabled) {
            m_disabled = true;
            m_disabledFrom = at;
        }
    } else if (directive == "korvel-check-enable") {
        if (m_disabled) {
            add(m_disabledFrom, at, IgnoredBy::DisableComment);
            m_disabled = false;
        }
    } else if (directive == "korvel-check-disable-next-line") {
        add(lineBegin, lineEnd, IgnoredBy::NextLineComment);
    }
}

void IgnoreRegions::popTo(std::size_t depth, Place at)
{
    m_open.resize(depth);
    if (m_open.empty()) {
        add(m_ignoredFrom, at, IgnoredBy::IgnoreAttribute);
        m_ignoring = false;
    }
}

void IgnoreRegions::closeImplied(std::string_view name, Place at)
{
    if (m_unfollowed > 0)
        return; // the innermost elements are not known by name
    // The element to close and where the search for it stops.
    const auto close = [&](auto isTarget, const auto &scope) {
        for (std::size_t i = m_open.size(); i-- > 0;) {
            const std::string_view open = m_open[i];
            if (isTarget(open)) {
                popTo(i, at);
                return;
            }
            if (oneOf(open, scope))
                return;
        }
    };
    const auto named = [](std::string_view target) { return [target](std::string_view n) { return n == target; }; };
    if (oneOf(name, ClosesParagraph))
        close(named("p"), ParagraphScope);
    if (name == "li")
        close(named("li"), ListScope);
    else if (name == "dd" || name == "dt")
        close([](std::string_view n) { return n == "dd" || n == "dt"; }, DefinitionScope);
    else if (name == "tr")
        close(named("tr"), RowScope);
    else if (name == "td" || name == "th")
        close([](std::string_view n) { return n == "td" || n == "th"; }, CellScope);
    else if (name == "tbody" || name == "thead" || name == "tfoot")
        close([](std::string_view n) { return n == "tbody" || n == "thead" || n == "tfoot"; }, SectionScope);
    else if (name == "option")
        close(named("option"), OptionScope);
    else if (name == "a")
        close(named("a"), ParagraphScope); // a link inside a link ends the first
}

void IgnoreRegions::startTag(const HtmlTag &tag, Place at, Place end)
{
    // Outside an ignored element, a look at the attributes is all a tag
    // costs.
    if (!m_ignoring && !tag.attribute("data-korvel-ignore"))
        return;
    const bool html = tag.ns == HtmlNamespace::Html;
    // In HTML a "/>" closes nothing but a void element; in svg and math it
    // closes any.
    const bool opens = html ? !oneOf(tag.name, VoidElements) : !tag.selfClosing;
    if (m_ignoring) {
        if (html)
            closeImplied(tag.name, at);
        if (m_ignoring) {
            if (opens && m_open.size() < MaxDepth && m_unfollowed == 0)
                m_open.emplace_back(tag.name);
            else if (opens)
                ++m_unfollowed;
            return;
        }
        // It closed the ignored element: this one may start another.
        if (!tag.attribute("data-korvel-ignore"))
            return;
    }
    if (!opens) {
        add(at, end, IgnoredBy::IgnoreAttribute);
        return;
    }
    m_ignoring = true;
    m_ignoredFrom = at;
    m_open.emplace_back(tag.name);
}

void IgnoreRegions::endTag(std::string_view name, Place at)
{
    if (!m_ignoring || oneOf(name, VoidElements))
        return;
    // Past the depth followed, any end tag closes the innermost element.
    if (m_unfollowed > 0) {
        --m_unfollowed;
        return;
    }
    for (std::size_t i = m_open.size(); i-- > 0;) {
        if (m_open[i] == name) {
            popTo(i, at);
            return;
        }
    }
    // No element opened inside the ignored one has that name: it closes an
    // element around it, and so the ignored one too (or it is a stray end
    // tag, and the links after it are checked, which is the safer mistake).
    popTo(0, at);
}

void IgnoreRegions::finish(Place end)
{
    if (m_disabled)
        add(m_disabledFrom, end, IgnoredBy::DisableComment);
    m_disabled = false;
    if (m_ignoring)
        add(m_ignoredFrom, end, IgnoredBy::IgnoreAttribute);
    m_ignoring = false;
    m_open.clear();
    m_unfollowed = 0;
    // In order of their start, overlapping ones merged: the first to start
    // gives the reason.
    std::stable_sort(m_regions.begin(), m_regions.end(),
                     [](const Region &a, const Region &b) { return a.begin < b.begin; });
    std::vector<Region> merged;
    for (const Region &region : m_regions) {
        if (!merged.empty() && region.begin < merged.back().end)
            merged.back().end = std::max(merged.back().end, region.end);
        else
            merged.push_back(region);
    }
    m_regions = std::move(merged);
}

IgnoredBy IgnoreRegions::at(Place place) const
{
    auto after = std::upper_bound(m_regions.begin(), m_regions.end(), place,
                                  [](Place p, const Region &region) { return p < region.begin; });
    if (after == m_regions.begin())
        return IgnoredBy::None;
    const Region &region = *(after - 1);
    return place < region.end ? region.by : IgnoredBy::None;
}
