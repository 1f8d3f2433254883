#include "urlsplit.h"

#include <limits>
#include <optional>

namespace {

struct SchemePort
{
    QByteArrayView scheme;
    int port;
    bool tls;
};

// Schemes with a port of their own; every other scheme gets DefaultPort and
// plain HTTP. Only "https" changes what is spoken on the connection.
constexpr SchemePort SchemePorts[] = {
    {"gopher", 70, false},
    {"ftp", 21, false},
    {"https", 443, true},
};
constexpr int DefaultPort = 80;

// Position of the n-th (1-based) occurrence of c, or -1.
qsizetype nthIndexOf(QByteArrayView text, char c, int n)
{
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = text.indexOf(c, at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

// A whole decimal number with an optional sign, as the run-time library's
// integer conversion reads it; blanks, other bases and overflow are refused.
std::optional<int> wholeNumber(QByteArrayView text)
{
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text.front() == '-';
    if (!text.isEmpty() && (text.front() == '-' || text.front() == '+'))
        ++at;
    if (at == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0))
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

} // namespace

UrlSplit splitUrl(QByteArrayView url, const HttpTarget &previous)
{
    UrlSplit result;
    result.target = previous;
    if (url.isEmpty()) {
        result.error = UrlSplit::Error::EmptyUrl;
        return result;
    }

    HttpTarget target = previous;
    if (target.port == 0)
        target.port = DefaultPort;

    const bool hasDoubleSlash = url.contains("//");
    const qsizetype thirdSlash = nthIndexOf(url, '/', 3);

    QByteArrayView path;
    if (hasDoubleSlash) {
        if (thirdSlash >= 0)
            path = url.sliced(thirdSlash);
    } else if (const qsizetype slash = url.indexOf('/'); slash >= 0) {
        path = url.sliced(slash);
    }

    if (const qsizetype colon = url.indexOf(':'); colon >= 0) {
        const QByteArray scheme = url.first(colon).toByteArray().toLower();
        target.port = DefaultPort;
        target.tls = false;
        for (const SchemePort &known : SchemePorts) {
            if (scheme == known.scheme) {
                target.port = known.port;
                target.tls = known.tls;
            }
        }
    }

    QByteArrayView host;
    if (hasDoubleSlash) {
        const qsizetype secondSlash = nthIndexOf(url, '/', 2);
        const qsizetype end = thirdSlash >= 0 ? thirdSlash : url.size();
        host = url.sliced(secondSlash + 1, end - secondSlash - 1);
    } else if (!url.startsWith('/')) {
        const qsizetype slash = url.indexOf('/');
        host = slash >= 0 ? url.first(slash) : url;
    }
    if (const qsizetype colon = host.indexOf(':'); colon >= 0) {
        QByteArrayView portText = host.sliced(colon + 1);
        if (const qsizetype further = portText.indexOf(':'); further >= 0)
            portText = portText.first(further);
        const std::optional<int> port = wholeNumber(portText);
        if (!port) {
            result.error = UrlSplit::Error::BadPort;
            result.badPort = portText.toByteArray();
            return result;
        }
        target.port = *port;
        host = host.first(colon);
    }
    if (!host.isEmpty())
        target.host = host.toByteArray();

    result.target = target;
    result.path = path.isEmpty() ? QByteArrayLiteral("/") : path.toByteArray();
    return result;
}

QByteArray redirectUrl(QByteArrayView location, const HttpTarget &current)
{
    if (location.contains('/'))
        return location.toByteArray();
    // Relative to the current host, in the scheme the current request speaks,
    // so a page reached over TLS is not left for plain HTTP.
    QByteArray url = current.tls ? QByteArrayLiteral("https://") : QByteArrayLiteral("http://");
    url += current.host;
    url += '/';
    url += location;
    return url;
}
