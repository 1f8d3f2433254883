#pragma once

#include "transport/curlmulti.h"
#include "transport/transportsettings.h"

#include <QString>
#include <QTemporaryFile>

#include <curl/curl.h>

#include <memory>
#include <vector>

// What every request of a run shares: libcurl's multi handle (and with it
// the connections, kept open and reused), the cookies, the request headers
// and the authorities a certificate is checked against. Requests are made on
// it by CurlRequest.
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

    // Sets every option of the run on a fresh (or reset) easy handle: the
    // shared cookies, headers, proxy, TLS and reuse of connections.
    // toOrigin false leaves out the headers that carry a secret
    // (Authorization, Cookie), for a request a redirect sent to another host.
    // tls: the URL is https, where requests may share an HTTP/2 connection.
    void applyTo(CURL *easy, bool toOrigin, bool tls) const;

    // An easy handle for one request after another, and back when done:
    // handles are kept for the next check, so that a long run does not
    // allocate and free libcurl's buffers for every URL. Each comes with the
    // profile its options were last set for by applyTo() (profileOf()), 0
    // for none known: a request of the same profile sets only its own.
    struct Handle
    {
        CURL *easy = nullptr;
        int profile = 0;
    };
    Handle takeHandle();
    void giveBack(const Handle &handle);
    static int profileOf(bool toOrigin, bool tls) { return 1 | (toOrigin ? 2 : 0) | (tls ? 4 : 0); }

    // Cookies in Netscape's cookie file format, one per line, as curl keeps
    // them; and cookies given in that format (or as Set-Cookie lines).
    QByteArrayList cookieLines() const;
    void addCookieLine(const QByteArray &line);

private:
    TransportSettings m_settings;
    CurlMulti m_multi;
    CURLSH *m_share = nullptr;
    CURL *m_cookieHandle = nullptr; // reads and adds the shared cookies
    curl_slist *m_headers = nullptr;
    curl_slist *m_headersElsewhere = nullptr;
    // The system's folder of authorities, looked up by subject; empty when
    // the system has none, and its file of all authorities is read instead.
    QByteArray m_authorityFolder;
    // --ca-file's authorities (beside the system's file when there is no folder).
    std::unique_ptr<QTemporaryFile> m_authorities;
    QByteArray m_authoritiesPath;
    std::vector<Handle> m_idleHandles;
};
