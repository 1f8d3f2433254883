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
    // No User-Agent line, no header lines of its own, no logins.
    RequestOptions();
    RequestOptions(QByteArray userAgent, QByteArrayList headers, QList<BasicAuthRule> logins);

    quint64 id() const;
    const QByteArray &userAgent() const;         // empty: no User-Agent line
    const QByteArrayList &headers() const;       // "Name: value"
    const QList<BasicAuthRule> &logins() const;  // the first that matches a URL gives its login

    // The index in logins() of the login for url, -1 for none.
    int loginFor(const QUrl &url) const;
    // The header lines as libcurl takes them; withSecrets false leaves out
    // those that carry a secret (Authorization, Cookie, Proxy-Authorization),
    // as curl does on a redirect to another host.
    curl_slist *headerList(bool withSecrets) const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};
