#include "urlnormal.h"

namespace {

int defaultPort(const QString &scheme)
{
    if (scheme == u"http" || scheme == u"ws")
        return 80;
    if (scheme == u"https" || scheme == u"wss")
        return 443;
    if (scheme == u"ftp")
        return 21;
    return -1;
}

} // namespace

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

    QString text = scheme + u':';
    QString path = removeDotSegments(copy.path(QUrl::FullyEncoded));
    if (!copy.authority().isNull()) {
        text += QStringLiteral("//") + copy.authority(QUrl::FullyEncoded);
        if (path.isEmpty())
            path = QStringLiteral("/");
    }
    text += path;
    if (copy.hasQuery())
        text += u'?' + copy.query(QUrl::FullyEncoded);
    return text;
}

QString normaliseUrl(QStringView text)
{
    return normaliseUrl(QUrl(text.toString(), QUrl::TolerantMode));
}
