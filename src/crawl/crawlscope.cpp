#include "crawl/crawlscope.h"

#include "url/urlnormal.h"

namespace {

// A prefix ending in "/", "?" or "&" ends on a boundary by itself; any other
// must be followed by the end of the URL, "/" or "?".
bool startsOnBoundary(QStringView url, QStringView prefix)
{
    if (!url.startsWith(prefix))
        return false;
    if (url.size() == prefix.size())
        return true;
    const QChar last = prefix.back();
    if (last == u'/' || last == u'?' || last == u'&')
        return true;
    const QChar next = url.at(prefix.size());
    return next == u'/' || next == u'?';
}

} // namespace

CrawlScope CrawlScope::fromStartUrl(const QUrl &start)
{
    CrawlScope scope;
    const QString normal = normaliseUrl(start.adjusted(QUrl::RemoveQuery));
    if (normal.isEmpty() || start.host().isEmpty())
        return scope;
    // The authority's end: the first "/" after "scheme://".
    const qsizetype pathStart = normal.indexOf(u'/', normal.indexOf(u"//") + 2);
    const qsizetype folderEnd = normal.lastIndexOf(u'/');
    if (pathStart < 0 || folderEnd < pathStart)
        return scope;
    scope.m_prefixes.append(normal.left(folderEnd + 1));
    return scope;
}

std::optional<CrawlScope> CrawlScope::fromPrefixes(const QStringList &prefixes, QString *error)
{
    CrawlScope scope;
    for (const QString &prefix : prefixes) {
        const QUrl url(prefix, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
            if (error)
                *error = QStringLiteral("--scope %1: not an absolute URL with a host, such as "
                                        "https://example.org/docs/")
                             .arg(prefix);
            return std::nullopt;
        }
        scope.m_prefixes.append(normaliseUrl(url));
    }
    return scope;
}

bool CrawlScope::contains(const QUrl &url) const
{
    const QString normal = normaliseUrl(url);
    return !normal.isEmpty() && containsNormalised(normal);
}

bool CrawlScope::containsNormalised(QStringView normalisedUrl) const
{
    for (const QString &prefix : m_prefixes) {
        if (startsOnBoundary(normalisedUrl, prefix))
            return true;
    }
    return false;
}
