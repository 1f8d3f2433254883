#include "crawl/crawllinks.h"

#include "crawl/crawlurl.h"
#include "document/asciichars.h"
#include "url/dotsegments.h"
#include "url/urlnormal.h"

#include <QChar>

#include <algorithm>

namespace {

// Links remembered in a generation: the links of the pages of a folder or
// two, which are read near each other.
constexpr qsizetype Generation = 4096;
// Addresses made by string work kept for sharing their text (a power of two).
constexpr std::size_t MadeSlots = 8192;

// Whether text ends in what QString::trimmed() takes away: an ASCII blank
// or control character, or a space past ASCII (U+00A0, U+3000 and others).
bool endsInBlank(std::string_view text)
{
    const uchar last = uchar(text.back());
    if (last < 0x80)
        return last <= ' ';
    // The last character: its lead byte, then the continuation bytes after it.
    std::size_t lead = text.size() - 1;
    while (lead > 0 && text.size() - lead < 4 && (uchar(text[lead]) & 0xC0) == 0x80)
        --lead;
    const uchar first = uchar(text[lead]);
    const std::size_t length = text.size() - lead;
    char32_t c = 0;
    if (length == 2 && (first & 0xE0) == 0xC0)
        c = first & 0x1F;
    else if (length == 3 && (first & 0xF0) == 0xE0)
        c = first & 0x0F;
    else if (length == 4 && (first & 0xF8) == 0xF0)
        c = first & 0x07;
    else
        return false; // no character: read as U+FFFD, which stays
    for (std::size_t i = lead + 1; i < text.size(); ++i)
        c = (c << 6) | (uchar(text[i]) & 0x3F);
    return QChar::isSpace(c);
}

bool allUnreserved(std::string_view text)
{
    for (char c : text) {
        if (!isUnreserved(c))
            return false;
    }
    return true;
}

} // namespace

CrawlLinks::CrawlLinks(const LinkResolver &resolver)
    : m_resolver(resolver)
{
}

void CrawlLinks::startPage(const QUrl &document, const QUrl &base)
{
    m_document = document;
    m_base = base;
    m_folder.clear();
    m_plainFolder.clear();
    m_pageKnown = false;
    m_pageTarget = {};
    if (m_resolver.hasRemaps())
        return;
    // A path relative to the base resolves against its scheme, authority
    // and the folder of its path (RFC 3986 section 5.2.2), never its query.
    if (base.isValid() && !base.isLocalFile() && base.path().startsWith(u'/')) {
        const QByteArray written = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
        m_folder = written.left(written.lastIndexOf('/') + 1);
        const QString scheme = base.scheme();
        if ((scheme == u"http" || scheme == u"https") && !base.host().isEmpty() && base.userInfo().isEmpty()
            && !base.hasFragment()) {
            const QString text = base.toString(QUrl::FullyEncoded);
            if (normaliseUrl(base) == text) {
                const qsizetype query = text.indexOf(u'?');
                const qsizetype slash = text.lastIndexOf(u'/', query < 0 ? -1 : query - 1);
                m_plainRoot = text.indexOf(u'/', scheme.size() + 3);
                if (m_plainRoot > 0 && slash >= m_plainRoot)
                    m_plainFolder = text.left(slash + 1);
            }
        }
    }
}

LinkTarget CrawlLinks::resolve(std::string_view link)
{
    const std::size_t hash = link.find('#');
    const std::string_view path = link.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : link.substr(hash + 1);
    if (!allUnreserved(fragment) || m_resolver.hasRemaps())
        return resolveFully(link);
    if (path.empty()) {
        // "#name": the page itself. A lone "#" is a link of its own kind.
        if (fragment.empty())
            return resolveFully(link);
        if (m_pageKnown)
            return withFragment(m_pageTarget, fragment);
        LinkTarget plain;
        LinkTarget target = resolveSplit(link, fragment, &plain);
        m_pageKnown = plain.kind == LinkTarget::Kind::Http;
        m_pageTarget = std::move(plain);
        return target;
    }
    // Blanks are trimmed and a query-only link keeps the base's path: those
    // resolve on their own. Blanks at the path's end are trimmed only when
    // no fragment follows ("x " is "x", "x #s" is "x%20#s"), so a path
    // ending in one is never remembered.
    if (m_folder.isEmpty() || path.front() == '?' || uchar(path.front()) <= ' ' || endsInBlank(path))
        return resolveFully(link);

    LinkTarget plainTarget;
    if (plainPath(path, fragment, &plainTarget))
        return plainTarget;

    m_key = m_folder;
    m_key += '\n';
    m_key.append(path.data(), qsizetype(path.size()));
    if (const auto known = m_known.constFind(m_key); known != m_known.cend())
        return withFragment(*known, fragment);
    if (const auto older = m_older.constFind(m_key); older != m_older.cend()) {
        const LinkTarget plain = *older;
        m_known.insert(m_key, plain);
        return withFragment(plain, fragment);
    }
    LinkTarget plain;
    LinkTarget target = resolveSplit(link, fragment, &plain);
    if (plain.kind == LinkTarget::Kind::Http) {
        if (m_known.size() >= Generation) {
            m_older = std::move(m_known);
            m_known = {};
        }
        m_known.insert(m_key, std::move(plain));
    }
    return target;
}

LinkTarget CrawlLinks::resolveFully(std::string_view link) const
{
    return normalisedTarget(m_resolver.resolve(link, m_document, m_base));
}

LinkTarget CrawlLinks::resolveSplit(std::string_view link, std::string_view fragment, LinkTarget *plain) const
{
    LinkTarget target = resolveFully(link);
    // Only a web target keeps its fragment apart: the text of the others
    // (skipped, invalid) holds the link as written.
    if (target.kind == LinkTarget::Kind::Http
        && target.fragment == QLatin1StringView(fragment.data(), qsizetype(fragment.size()))) {
        *plain = target;
        plain->fragment.clear();
    }
    return target;
}

LinkTarget CrawlLinks::withFragment(LinkTarget target, std::string_view fragment)
{
    target.fragment = QString::fromLatin1(fragment.data(), qsizetype(fragment.size()));
    return target;
}

bool CrawlLinks::plainPath(std::string_view path, std::string_view fragment, LinkTarget *target)
{
    if (m_plainFolder.isEmpty() || (path.size() > 1 && path[0] == '/' && path[1] == '/'))
        return false;
    for (char c : path) {
        if (c != '/' && !isUnreserved(c))
            return false;
    }
    // RFC 3986 section 5.2: the base's folder (its root for a path from
    // "/") and the path, "." and ".." segments removed; a ".." never climbs
    // above the root.
    const bool fromRoot = path.front() == '/';
    if (fromRoot)
        path.remove_prefix(1);
    const qsizetype root = m_plainRoot + 1; // just after the root's '/'
    writeWithoutDotSegments(m_text, QStringView(m_plainFolder).first(fromRoot ? root : m_plainFolder.size()), root,
                            path);

    if (m_made.empty())
        m_made.resize(MadeSlots);
    QString &made = m_made[qHash(m_text) & (MadeSlots - 1)];
    if (made != m_text)
        made = QString(m_text.constData(), m_text.size()); // its own copy: m_text is written again
    target->kind = LinkTarget::Kind::Http;
    target->url = QUrl();
    target->text = made;
    target->fragment = QString::fromLatin1(fragment.data(), qsizetype(fragment.size()));
    return true;
}
