#include "url/urlnormal.h"

#include "url/defaultport.h"
#include "url/dotsegments.h"

QString normaliseUrl(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    QUrl copy = url.adjusted(QUrl::RemoveFragment | QUrl::RemovePassword);
    const QString scheme = copy.scheme(); // QUrl keeps it in lower case
    if (copy.port() == defaultPort(scheme))
        copy.setPort(-1);

    QString path = removeDotSegments(copy.path(QUrl::FullyEncoded));
    const bool hasAuthority = !copy.authority().isNull();
    const QString authority = hasAuthority ? copy.authority(QUrl::FullyEncoded) : QString();
    if (hasAuthority && path.isEmpty())
        path = QStringLiteral("/");
    const bool hasQuery = copy.hasQuery();
    const QString query = hasQuery ? copy.query(QUrl::FullyEncoded) : QString();
    // Made to its size: a crawl keeps one for each URL it finds.
    QString text;
    text.reserve(scheme.size() + 1 + (hasAuthority ? 2 + authority.size() : 0) + path.size()
                 + (hasQuery ? 1 + query.size() : 0));
    text += scheme;
    text += u':';
    if (hasAuthority) {
        text += u"//";
        text += authority;
    }
    text += path;
    if (hasQuery) {
        text += u'?';
        text += query;
    }
    return text;
}

QString normaliseUrl(QStringView text)
{
    return normaliseUrl(QUrl(text.toString(), QUrl::TolerantMode));
}
