#include "crawl/crawlurl.h"

#include "url/urlnormal.h"

QUrl parseNormalised(const QString &text)
{
    // The URL is taken from its origin's only where that gives exactly the
    // URL the text parses to.
    static thread_local QString lastOrigin;
    static thread_local QUrl lastUrl;
    const qsizetype authority = text.indexOf(u"://");
    const qsizetype pathStart = authority < 0 ? -1 : text.indexOf(u'/', authority + 3);
    if (pathStart > 0 && !lastUrl.isEmpty() && QStringView(text).left(pathStart) == lastOrigin) {
        const qsizetype queryStart = text.indexOf(u'?', pathStart);
        QUrl url = lastUrl;
        url.setPath(text.mid(pathStart, queryStart < 0 ? -1 : queryStart - pathStart), QUrl::StrictMode);
        url.setQuery(queryStart < 0 ? QString() : text.mid(queryStart + 1), QUrl::StrictMode);
        if (url.isValid() && url.toString(QUrl::FullyEncoded) == text)
            return url;
    }
    QUrl url(text, QUrl::StrictMode);
    if (pathStart > 0 && url.isValid()) {
        lastOrigin = text.left(pathStart);
        lastUrl = url;
    }
    return url;
}

LinkTarget normalisedTarget(const LinkTarget &target)
{
    if (target.kind != LinkTarget::Kind::Http || !target.url.userInfo().isEmpty())
        return target;
    const QString text = normaliseUrl(target.url);
    if (text.isEmpty())
        return target;
    LinkTarget normal = target;
    normal.url = parseNormalised(text);
    if (!normal.url.isValid())
        return target;
    normal.text = text;
    return normal;
}
