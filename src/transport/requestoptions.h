#pragma once

#include "transport/basicauth.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QUrl>

#include <memory>
#include <optional>

struct curl_slist;

// What a request carries that may differ from one host to another: its
// User-Agent, its own header lines and the logins it may send. A set is made
// once and shared by every request it goes with (copies share it too):
// libcurl's lists of the header lines are made here, once, and live as long
// as the set. Each set made has an id of its own, never used again in the
// process: a handle set up for one set tells by it whether the next
// request's are the same (see Transport::Profile).
//
// A set is every host's (the run's), or a host's own: every host's with what
// that host's settings give on top. Their secrets go different ways. Every
// host's secret header lines (Authorization, Cookie, Proxy-Authorization) and
// logins go only to the origin of the link a check started at, never to
// another host a redirect leads to. A host's own were given for that host:
// they go with every request to it, whichever link led there, but not over
// plain http that a redirect led to after https (see Secrets).
class RequestOptions
{
public:
    // Which of a set's secrets a request carries.
    enum class Secrets {
        All,      // to the link's own origin (scheme, host and port)
        HostsOwn, // a redirect led elsewhere: only those the host's own settings gave
        None,     // a redirect led elsewhere over plain http after an https request: none
    };

    // No User-Agent line, no header lines of its own, no logins: one set
    // (and id) for every one made so, which costs nothing to make or copy.
    RequestOptions() = default;
    // Every host's.
    RequestOptions(QByteArray userAgent, QByteArrayList headers, QList<BasicAuthRule> logins);
    // A host's own: everyHost's, with the host's User-Agent when not empty
    // (in place of a User-Agent header line of everyHost's too), its header
    // lines in place of everyHost's of the same name (in any case; "Name:"
    // with no value takes the name's line away), and its logins in place of
    // everyHost's when given.
    static RequestOptions forHost(const RequestOptions &everyHost, QByteArray userAgent, QByteArrayList headers,
                                  std::optional<QList<BasicAuthRule>> logins);

    quint64 id() const { return m_id; }
    const QByteArray &userAgent() const;         // empty: no User-Agent line
    const QByteArrayList &headers() const;       // "Name: value"
    const QList<BasicAuthRule> &logins() const;  // the first that matches a URL gives its login

    // The index in logins() of the login a request to url carries, -1 for
    // none: every host's are matched against link (the URL its check started
    // at) and sent only with Secrets::All; a host's own against url, and
    // sent unless Secrets::None.
    int loginFor(const QUrl &link, const QUrl &url, Secrets secrets) const;
    // The header lines as libcurl takes them, without the secret ones the
    // request may not carry. nullptr: none.
    curl_slist *headerList(Secrets secrets) const;

private:
    // Ids of sets made are counted from here on; 0 stands for none known
    // (Transport::Profile).
    static constexpr quint64 NoneId = 1;

    struct Data;
    explicit RequestOptions(std::shared_ptr<const Data> data);

    quint64 m_id = NoneId;
    std::shared_ptr<const Data> m_data; // nullptr for none
};
