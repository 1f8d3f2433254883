#include "url/urlnormal.h"

#include "url/defaultport.h"

QString removeDotSegments(QStringView path)
{
    // The output as a list of segments, each with its leading slash, so
    // ".." drops exactly one of them.
    QStringList output;
    QStringView input = path;
    while (!input.isEmpty()) {
        if (input.startsWith(u"../")) {
            input = input.mid(3);
        } else if (input.startsWith(u"./")) {
            input = input.mid(2);
        } else if (input.startsWith(u"/./")) {
            input = input.mid(2);
        } else if (input == u"/.") {
            input = u"/";
        } else if (input.startsWith(u"/../")) {
            input = input.mid(3);
            if (!output.isEmpty())
                output.removeLast();
        } else if (input == u"/..") {
            input = u"/";
            if (!output.isEmpty())
                output.removeLast();
        } else if (input == u"." || input == u"..") {
            input = {};
        } else {
            const qsizetype next = input.indexOf(u'/', input.startsWith(u'/') ? 1 : 0);
            const qsizetype length = next < 0 ? input.size() : next;
            output.append(input.left(length).toString());
            input = input.mid(length);
        }
    }
    return output.join(QString());
}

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
