#pragma once

#include "transport/curlmulti.h"
#include "transport/requestoptions.h"
#include "transport/transportsettings.h"

#include <QString>
#include <QTemporaryFile>

#include <curl/curl.h>

#include <memory>
#include <vector>

// What every request of a run shares: libcurl's multi handle (and with it
// the connections, kept open and reused), the cookies, the proxy and the
// authorities a certificate is checked against. Requests are made on it by
// CurlRequest, each with the options of its host (RequestOptions).
class Transport
{
public:
    explicit Transport(const TransportSettings &settings);
    ~Transport();
    Transport(const Transport &) = delete;
    Transport &operator=(const Transport &) = delete;

    // False, with the user's message, when the authorities of --ca-file
    // cannot be read.
    bool prepare(QString *error);

    const TransportSettings &settings() const { return m_settings; }
    CurlMulti &multi() { return m_multi; }

    // The bytes of answer bodies held now (arriving, or kept by whoever has
    // them), and the most held at once so far: never past
    // settings().bodyBudget.
    qint64 bytesHeld() const { return m_multi.budget()->held(); }
    qint64 peakBytesHeld() const { return m_multi.budget()->peak(); }

    // What the options applyTo() sets on a handle may differ in from one
    // request to the next: the options of the request's host (by their id),
    // the login of theirs it carries (its index in their logins(), -1 for
    // none), which of their secrets it may carry (RequestOptions::Secrets),
    // and whether it is https. Every option that may differ by host is set
    // by applyTo() from these, and only from these: a handle last set for
    // the same profile needs only the request's own options (URL, method,
    // time limit, callbacks), one set for any other is reset first. options
    // 0: none known (a fresh handle, or a request whose URL carries its own
    // login).
    struct Profile
    {
        quint64 options = 0;
        int login = -1;
        RequestOptions::Secrets secrets = RequestOptions::Secrets::None;
        bool tls = false;

        bool known() const { return options != 0; }
        bool operator==(const Profile &) const = default;
    };
    static Profile profileOf(const RequestOptions &options, int login, RequestOptions::Secrets secrets, bool tls)
    {
        return {options.id(), login, secrets, tls};
    }

    // Sets every option of a request of that profile on a fresh (or reset)
    // easy handle: the run's (the shared cookies, proxy, TLS and reuse of
    // connections) and its host's (User-Agent, headers, login). secrets
    // leaves out the header lines that carry a secret (Authorization, Cookie)
    // the request may not carry, for a request a redirect sent to another
    // host; login was chosen for them too (RequestOptions::loginFor()).
    // tls: the URL is https, where requests may share an HTTP/2 connection.
    // The options' header lists are used, not copied: a handle set with them
    // is used again only by a request of the same options (which keeps them).
    void applyTo(CURL *easy, const RequestOptions &options, int login, RequestOptions::Secrets secrets,
                 bool tls) const;

    // An easy handle for one request after another, and back when done:
    // handles are kept for the next check, so that a long run does not
    // allocate and free libcurl's buffers for every URL. Each comes with the
    // profile its options were last set for.
    struct Handle
    {
        CURL *easy = nullptr;
        Profile profile;
    };
    Handle takeHandle();
    void giveBack(const Handle &handle);

    // Cookies in Netscape's cookie file format, one per line, as curl keeps
    // them; and cookies given in that format (or as Set-Cookie lines).
    QByteArrayList cookieLines() const;
    void addCookieLine(const QByteArray &line);

private:
    TransportSettings m_settings;
    CurlMulti m_multi;
    CURLSH *m_share = nullptr;
    CURL *m_cookieHandle = nullptr; // reads and adds the shared cookies
    // The system's folder of authorities, looked up by subject; empty when
    // the system has none, and its file of all authorities is read instead.
    QByteArray m_authorityFolder;
    // --ca-file's authorities (beside the system's file when there is no folder).
    std::unique_ptr<QTemporaryFile> m_authorities;
    QByteArray m_authoritiesPath;
    std::vector<Handle> m_idleHandles;
};
