#include "schedule/hostpolicy.h"

namespace {

constexpr QLatin1StringView EveryHostUnder("*.");

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The name the tables are keyed by: an ASCII name as it is (callers give it
// in lower case), an international one in its ACE form, which QUrl::host()
// gives only for some top-level domains.
QString aceName(const QString &host)
{
    if (isAscii(host))
        return host;
    const QByteArray ace = QUrl::toAce(host);
    return ace.isEmpty() ? host : QString::fromLatin1(ace);
}

} // namespace

HostPolicy::HostPolicy(HostSettings everyHost)
    : m_everyHost(std::move(everyHost))
{
}

const HostSettings &HostPolicy::matching(const QString &host) const
{
    const QString name = aceName(host);
    if (const auto found = m_byName.constFind(name); found != m_byName.cend())
        return *found;
    if (!m_byDomain.isEmpty()) {
        // The longest domain above the name first: the most specific wins.
        // The views share the name's characters: no copy for each look.
        for (qsizetype dot = name.indexOf(u'.'); dot >= 0; dot = name.indexOf(u'.', dot + 1)) {
            const QString domain = QString::fromRawData(name.constData() + dot + 1, name.size() - dot - 1);
            if (const auto found = m_byDomain.constFind(domain); found != m_byDomain.cend())
                return *found;
        }
    }
    return m_everyHost;
}

std::optional<QString> HostPolicy::patternOf(const QString &text, QString *why)
{
    const bool domain = text.startsWith(EveryHostUnder);
    const QString name = domain ? text.sliced(EveryHostUnder.size()) : text;
    if (name.isEmpty()) {
        *why = QStringLiteral("no host name");
        return std::nullopt;
    }
    if (name.contains(u'*')) {
        *why = QStringLiteral("a '*' stands only in front, as in *.example.org");
        return std::nullopt;
    }
    // A URL's own reading of a host: an address, or a name that becomes
    // ACE and lower case; a port, a scheme or a path is no host.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(name, QUrl::StrictMode);
    const QString host = url.host(QUrl::FullyEncoded);
    if (!url.isValid() || host.isEmpty() || (domain && host.contains(u':'))) {
        *why = QStringLiteral("not a host name (no scheme, port or path; ports are ignored)");
        return std::nullopt;
    }
    return domain ? QString(EveryHostUnder) + host : host;
}

bool HostPolicy::setHost(const QString &pattern, HostSettings settings)
{
    QString why;
    const std::optional<QString> normal = patternOf(pattern, &why);
    if (!normal)
        return false;
    if (normal->startsWith(EveryHostUnder))
        m_byDomain.insert(normal->sliced(EveryHostUnder.size()), std::move(settings));
    else
        m_byName.insert(*normal, std::move(settings));
    return true;
}
