#include "transport/requestoptions.h"

#include <curl/curl.h>

#include <atomic>

namespace {

QByteArray nameOf(const QByteArray &header)
{
    const qsizetype colon = header.indexOf(':');
    return header.left(colon < 0 ? header.size() : colon).trimmed().toLower();
}

bool carriesSecret(const QByteArray &header)
{
    const QByteArray name = nameOf(header);
    return name == "authorization" || name == "cookie" || name == "proxy-authorization";
}

// A header line and whose it is.
struct HeaderLine
{
    QByteArray text;
    bool hostsOwn = false;
};

bool sentWith(const HeaderLine &line, RequestOptions::Secrets secrets)
{
    switch (secrets) {
    case RequestOptions::Secrets::All:
        return true;
    case RequestOptions::Secrets::HostsOwn:
        return line.hostsOwn || !carriesSecret(line.text);
    case RequestOptions::Secrets::None:
        return !carriesSecret(line.text);
    }
    return false;
}

curl_slist *headerListOf(const QList<HeaderLine> &lines, RequestOptions::Secrets secrets)
{
    curl_slist *list = nullptr;
    for (const HeaderLine &line : lines) {
        if (sentWith(line, secrets))
            list = curl_slist_append(list, line.text.constData());
    }
    return list;
}

QByteArrayList textsOf(const QList<HeaderLine> &lines)
{
    QByteArrayList texts;
    for (const HeaderLine &line : lines)
        texts.append(line.text);
    return texts;
}

} // namespace

struct RequestOptions::Data
{
    Data(QByteArray agent, QList<HeaderLine> headerLines, QList<BasicAuthRule> loginRules, bool ownLogins)
        : userAgent(std::move(agent))
        , headers(textsOf(headerLines))
        , logins(std::move(loginRules))
        , loginsHostsOwn(ownLogins)
        , all(headerListOf(headerLines, Secrets::All))
        , hostsOwn(headerListOf(headerLines, Secrets::HostsOwn))
        , none(headerListOf(headerLines, Secrets::None))
        , lines(std::move(headerLines))
    {
    }
    ~Data()
    {
        curl_slist_free_all(all);
        curl_slist_free_all(hostsOwn);
        curl_slist_free_all(none);
    }
    Data(const Data &) = delete;
    Data &operator=(const Data &) = delete;

    const QByteArray userAgent;
    const QByteArrayList headers;
    const QList<BasicAuthRule> logins;
    const bool loginsHostsOwn; // the host's own settings gave them
    curl_slist *const all;
    curl_slist *const hostsOwn;
    curl_slist *const none;
    const QList<HeaderLine> lines; // whose each header line is, for a host's set made on top
};

RequestOptions::RequestOptions(std::shared_ptr<const Data> data)
    : m_data(std::move(data))
{
    static std::atomic<quint64> lastId{NoneId};
    m_id = lastId.fetch_add(1, std::memory_order_relaxed) + 1;
}

RequestOptions::RequestOptions(QByteArray userAgent, QByteArrayList headers, QList<BasicAuthRule> logins)
    : RequestOptions([&] {
        QList<HeaderLine> lines;
        for (QByteArray &header : headers)
            lines.append({std::move(header), false});
        return std::make_shared<const Data>(std::move(userAgent), std::move(lines), std::move(logins), false);
    }())
{
}

RequestOptions RequestOptions::forHost(const RequestOptions &everyHost, QByteArray userAgent, QByteArrayList headers,
                                       std::optional<QList<BasicAuthRule>> logins)
{
    QList<QByteArray> ownNames;
    for (const QByteArray &header : headers)
        ownNames.append(nameOf(header));
    // The host's User-Agent takes the place of the run's, also of one the
    // run gave as a header line (which libcurl would send instead).
    if (!userAgent.isEmpty())
        ownNames.append("user-agent");
    QList<HeaderLine> lines;
    if (everyHost.m_data) {
        for (const HeaderLine &line : everyHost.m_data->lines) {
            if (!ownNames.contains(nameOf(line.text)))
                lines.append(line);
        }
    }
    for (QByteArray &header : headers)
        lines.append({std::move(header), true});
    const bool ownLogins = logins.has_value();
    return RequestOptions(std::make_shared<const Data>(userAgent.isEmpty() ? everyHost.userAgent() : userAgent,
                                                       std::move(lines),
                                                       ownLogins ? std::move(*logins) : everyHost.logins(),
                                                       ownLogins));
}

const QByteArray &RequestOptions::userAgent() const
{
    static const QByteArray none;
    return m_data ? m_data->userAgent : none;
}

const QByteArrayList &RequestOptions::headers() const
{
    static const QByteArrayList none;
    return m_data ? m_data->headers : none;
}

const QList<BasicAuthRule> &RequestOptions::logins() const
{
    static const QList<BasicAuthRule> none;
    return m_data ? m_data->logins : none;
}

int RequestOptions::loginFor(const QUrl &link, const QUrl &url, Secrets secrets) const
{
    if (!m_data || m_data->logins.isEmpty())
        return -1;
    const bool sent = m_data->loginsHostsOwn ? secrets != Secrets::None : secrets == Secrets::All;
    if (!sent)
        return -1;
    const BasicAuthRule *rule = ::loginFor(m_data->logins, m_data->loginsHostsOwn ? url : link);
    return rule ? int(rule - m_data->logins.constData()) : -1;
}

curl_slist *RequestOptions::headerList(Secrets secrets) const
{
    if (!m_data)
        return nullptr;
    switch (secrets) {
    case Secrets::All:
        return m_data->all;
    case Secrets::HostsOwn:
        return m_data->hostsOwn;
    case Secrets::None:
        return m_data->none;
    }
    return nullptr;
}
