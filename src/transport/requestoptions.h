#pragma once

#include "transport/basicauth.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QUrl>

#include <memory>

struct curl_slist;

// What a request carries that may differ from one host to another: its
// User-Agent, its own header lines and the logins it may send. A set is made
// once and shared by every request it goes with (copies share it too):
// libcurl's lists of the header lines are made here, once, and live as long
// as the set. Each set made has an id of its own, never used again in the
// process: a handle set up for one set tells by it whether the next
// request's are the same (see Transport::Profile).
class RequestOptions
{
public:
    // No User-Agent line, no header lines of its own, no logins: one set
    // (and id) for every one made so, which costs nothing to make or copy.
    RequestOptions() = default;
    RequestOptions(QByteArray userAgent, QByteArrayList headers, QList<BasicAuthRule> logins);

    quint64 id() const { return m_id; }
    const QByteArray &userAgent() const;         // empty: no User-Agent line
    const QByteArrayList &headers() const;       // "Name: value"
    const QList<BasicAuthRule> &logins() const;  // the first that matches a URL gives its login

    // The index in logins() of the login for url, -1 for none.
    int loginFor(const QUrl &url) const;
    // The header lines as libcurl takes them; withSecrets false leaves out
    // those that carry a secret (Authorization, Cookie, Proxy-Authorization),
    // as curl does on a redirect to another host. nullptr: none.
    curl_slist *headerList(bool withSecrets) const;

private:
    // Ids of sets made are counted from here on; 0 stands for none known
    // (Transport::Profile).
    static constexpr quint64 NoneId = 1;

    struct Data;
    quint64 m_id = NoneId;
    std::shared_ptr<const Data> m_data; // nullptr for none
};
