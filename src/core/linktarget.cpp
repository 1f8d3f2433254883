#include "core/linktarget.h"

#include <QRegularExpression>

namespace {

// A URL's scheme (RFC 3986 section 3.1): a letter, then letters, digits and
// "+-.". Both where a URL's scheme ends and where its authority starts.
constexpr QStringView SchemePattern = u"[A-Za-z][A-Za-z0-9+.-]*";

bool isWebScheme(const QString &scheme)
{
    return scheme == u"http" || scheme == u"https";
}

// A URL that can be asked: an absolute http(s) URL with a host; the fragment
// is kept apart, an empty path becomes "/", so that "http://a" and "http://a/#top"
// are one URL. A user name and password stay in the URL, as the login sent to
// its host, but not in its text: the report never shows them.
LinkTarget webTarget(QUrl url, const QString &given)
{
    LinkTarget target;
    target.fragment = url.fragment(QUrl::FullyEncoded);
    url = url.adjusted(QUrl::RemoveFragment);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    if (!url.isValid() || url.host().isEmpty())
        return uncheckedTarget(LinkTarget::Kind::Invalid, given, QStringLiteral("invalid URL"));
    target.kind = LinkTarget::Kind::Http;
    target.url = url;
    target.text = QString::fromLatin1(url.toEncoded(QUrl::RemoveUserInfo));
    return target;
}

LinkTarget fileTarget(QUrl url)
{
    LinkTarget target;
    target.fragment = url.fragment(QUrl::FullyEncoded);
    url = url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
    target.kind = LinkTarget::Kind::File;
    target.url = url;
    target.text = QString::fromLatin1(url.toEncoded());
    return target;
}

LinkTarget skipped(const QString &text, const QString &detail)
{
    return uncheckedTarget(LinkTarget::Kind::Skipped, text, detail);
}

LinkTarget otherScheme(const QString &text, const QString &scheme)
{
    return skipped(text, QStringLiteral("not a web link: %1:").arg(scheme));
}

} // namespace

LinkTarget uncheckedTarget(LinkTarget::Kind kind, const QString &written, const QString &detail)
{
    Q_ASSERT(kind == LinkTarget::Kind::Skipped || kind == LinkTarget::Kind::Invalid);
    LinkTarget target;
    target.kind = kind;
    target.text = withoutPassword(written);
    target.detail = detail;
    return target;
}

QString withoutPassword(const QString &written)
{
    // The authority starts after "//", at the start or after a scheme.
    static const QRegularExpression start(QStringLiteral("^(?:%1:)?//").arg(SchemePattern));
    const QRegularExpressionMatch match = start.match(written);
    if (!match.hasMatch())
        return written;
    const qsizetype from = match.capturedEnd();
    qsizetype end = from;
    while (end < written.size() && written[end] != u'/' && written[end] != u'?' && written[end] != u'#'
           && written[end] != u'\\')
        ++end;
    const qsizetype at = QStringView(written).sliced(from, end - from).lastIndexOf(u'@');
    if (at < 0)
        return written;
    const qsizetype colon = QStringView(written).sliced(from, at).indexOf(u':');
    if (colon < 0)
        return written;
    QString text = written;
    return text.remove(from + colon, at - colon);
}

QString LinkTarget::key() const
{
    switch (kind) {
    case Kind::Http:
    case Kind::File:
        return text; // the URL's encoded form, without its fragment
    case Kind::Skipped:
        // Skipped for another reason is another entry: a link its document
        // asks not to check is not the same link written elsewhere.
        return QStringLiteral("\n") + detail + u'\n' + text;
    case Kind::Invalid:
        break;
    }
    return QStringLiteral("\n") + text; // never equal to a URL's key
}

QString LinkTarget::textWithFragment() const
{
    if (fragment.isEmpty() || (kind != Kind::Http && kind != Kind::File))
        return text;
    return text + u'#' + fragment;
}

LinkTarget targetFromUrl(const QUrl &url, const QString &given)
{
    const QString scheme = url.scheme().toLower();
    if (isWebScheme(scheme))
        return webTarget(url, given);
    if (scheme == u"file")
        return fileTarget(url);
    if (scheme.isEmpty())
        return webTarget(url, given); // reported invalid
    return otherScheme(given, scheme);
}

QString urlSchemeOf(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^(%1):(?![0-9])").arg(SchemePattern));
    const QRegularExpressionMatch match = scheme.match(text);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

LinkTarget targetFromArgument(const QString &given)
{
    const QString text = given.trimmed();
    if (text.isEmpty())
        return skipped(text, QStringLiteral("empty"));
    const QString scheme = urlSchemeOf(text);
    if (scheme.isEmpty())
        return webTarget(QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode), text);
    const QUrl url(text, QUrl::TolerantMode);
    if (isWebScheme(scheme))
        return webTarget(url, text);
    if (scheme == u"file")
        return fileTarget(url);
    return otherScheme(text, scheme);
}

LinkTarget targetFromLink(QByteArrayView link, const QUrl &page)
{
    QString text = QString::fromUtf8(link);
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.remove(u'\r');
    text.remove(u'\n');
    text.remove(u'\t');
    text = text.trimmed();
    if (text.isEmpty())
        return skipped(text, QStringLiteral("empty link"));
    if (text.startsWith(u'#'))
        return skipped(text, QStringLiteral("fragment only"));

    const QUrl relative(text, QUrl::TolerantMode);
    if (!relative.isValid())
        return webTarget(relative, text); // reported invalid
    QUrl resolved;
    if (page.isLocalFile() && text.startsWith(QStringLiteral("//")))
        resolved = QUrl(QStringLiteral("http:") + text, QUrl::TolerantMode); // no scheme to inherit
    else
        resolved = page.resolved(relative);

    const QString scheme = resolved.scheme().toLower();
    if (isWebScheme(scheme))
        return webTarget(resolved, text);
    if (scheme == u"file") {
        if (page.isLocalFile())
            return fileTarget(resolved);
        return skipped(text, QStringLiteral("local file link on a web page"));
    }
    return otherScheme(text, scheme);
}
