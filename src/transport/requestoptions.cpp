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

// Ids of sets of options, counted from 1 over the whole process: 0 stands
// for none known (Transport::Profile).
quint64 nextId()
{
    static std::atomic<quint64> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

struct RequestOptions::Data
{
    Data(QByteArray userAgent, QByteArrayList headers, QList<BasicAuthRule> logins)
        : id(nextId())
        , userAgent(std::move(userAgent))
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

    const quint64 id;
    const QByteArray userAgent;
    const QByteArrayList headers;
    const QList<BasicAuthRule> logins;
    curl_slist *const all;
    curl_slist *const withoutSecrets;
};

RequestOptions::RequestOptions()
    : RequestOptions({}, {}, {})
{
}

RequestOptions::RequestOptions(QByteArray userAgent, QByteArrayList headers, QList<BasicAuthRule> logins)
    : m_data(std::make_shared<const Data>(std::move(userAgent), std::move(headers), std::move(logins)))
{
}

quint64 RequestOptions::id() const
{
    return m_data->id;
}

const QByteArray &RequestOptions::userAgent() const
{
    return m_data->userAgent;
}

const QByteArrayList &RequestOptions::headers() const
{
    return m_data->headers;
}

const QList<BasicAuthRule> &RequestOptions::logins() const
{
    return m_data->logins;
}

int RequestOptions::loginFor(const QUrl &url) const
{
    const BasicAuthRule *rule = ::loginFor(m_data->logins, url);
    return rule ? int(rule - m_data->logins.constData()) : -1;
}

curl_slist *RequestOptions::headerList(bool withSecrets) const
{
    return withSecrets ? m_data->all : m_data->withoutSecrets;
}
