#include "transport/requestoptions.h"

#include <curl/curl.h>

#include <atomic>

namespace {

bool carriesSecret(const QByteArray &header)
{
    const QByteArray name = header.left(header.indexOf(':')).trimmed().toLower();
    return name == "authorization" || name == "cookie" || name == "proxy-authorization";
}

curl_slist *headerListOf(const QByteArrayList &headers, bool withSecrets)
{
    curl_slist *list = nullptr;
    for (const QByteArray &header : headers) {
        if (withSecrets || !carriesSecret(header))
            list = curl_slist_append(list, header.constData());
    }
    return list;
}

} // namespace

struct RequestOptions::Data
{
    Data(QByteArray userAgent, QByteArrayList headers, QList<BasicAuthRule> logins)
        : userAgent(std::move(userAgent))
        , headers(std::move(headers))
        , logins(std::move(logins))
        , all(headerListOf(this->headers, true))
        , withoutSecrets(headerListOf(this->headers, false))
    {
    }
    ~Data()
    {
        curl_slist_free_all(all);
        curl_slist_free_all(withoutSecrets);
    }
    Data(const Data &) = delete;
    Data &operator=(const Data &) = delete;

    const QByteArray userAgent;
    const QByteArrayList headers;
    const QList<BasicAuthRule> logins;
    curl_slist *const all;
    curl_slist *const withoutSecrets;
};

RequestOptions::RequestOptions(QByteArray userAgent, QByteArrayList headers, QList<BasicAuthRule> logins)
    : m_data(std::make_shared<const Data>(std::move(userAgent), std::move(headers), std::move(logins)))
{
    static std::atomic<quint64> lastId{NoneId};
    m_id = lastId.fetch_add(1, std::memory_order_relaxed) + 1;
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

int RequestOptions::loginFor(const QUrl &url) const
{
    if (!m_data || m_data->logins.isEmpty())
        return -1;
    const BasicAuthRule *rule = ::loginFor(m_data->logins, url);
    return rule ? int(rule - m_data->logins.constData()) : -1;
}

curl_slist *RequestOptions::headerList(bool withSecrets) const
{
    if (!m_data)
        return nullptr;
    return withSecrets ? m_data->all : m_data->withoutSecrets;
}
