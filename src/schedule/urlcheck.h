#pragma once

#include "schedule/hostpolicy.h"
#include "transport/curlrequest.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class HostPacer;
class Transport;

// What one attempt at a URL came to.
struct CheckOutcome
{
    bool answered = false; // an answer's header arrived (the last one, after redirects)
    int status = 0;        // its status code, 0 without one
    QByteArray code;       // its three-character response code, as the window reads it
    QUrl finalUrl;         // the address of the last request made
    int redirects = 0;
    // Every redirect followed (one at least) was permanent, 301 or 308: the
    // final address is the link as it should be written.
    bool permanentRedirect = false;
    // The last answer was Cloudflare's challenge for robots (cf-mitigated:
    // challenge), a wall in front of the page rather than its answer.
    bool botChallenge = false;
    QString error;         // no answer, or a redirect that could not be followed
    bool refused = false;  // a redirect led where no request may go: error says why, and it was not made
    QString failure;       // without an answer, its kind in a few words (CurlRequest::failure())
    std::optional<qint64> retryAfterMs; // the answer's Retry-After, when readable
    QByteArray body;       // the page, when it was asked for
    // Keeps the body's bytes counted in the run's budget (ByteBudget):
    // copied with the body, and dropped with it.
    ByteBudget::Hold bodyHold;
    QByteArray contentType; // the last answer's Content-Type, as sent; empty without one
};

// Checks one URL: one request, then the redirects it leads to (each resolved
// against the address that gave it, each one a request of its own, so that
// every hop is seen and a loop is found), and GET again where HEAD was
// answered 405 or 501 and head,get is allowed. Each request is made as the
// settings of its own host say (HostPolicy): its methods, its time limit
// (from its start to the end of the header, or of the body when kept), its
// User-Agent, headers and logins; the number of redirects followed is the
// link's host's. Every host's login or secret header goes only to the origin
// of the URL checked, never to another a redirect leads to; a host's own go
// to that host, wherever the check began (RequestOptions::Secrets). A
// redirect to a URL the run leaves alone (--exclude) is not followed.
class UrlCheck : public QObject
{
    Q_OBJECT

public:
    using Methods = HostSettings::Methods;

    // What the check of one URL is asked for, whatever its hosts.
    struct Settings
    {
        qsizetype bodyLimit = 0; // > 0: GET, and keep the body up to this size
        bool htmlOnly = false;   // keep the body only when it is HTML
        // Why no request may go to a URL a redirect leads to (--exclude);
        // empty when one may. None: every redirect may be followed.
        std::function<QString(const QUrl &)> refusal;
    };

    // hosts, transport and pacer outlive the check; pacer may be nullptr:
    // requests go as soon as they can.
    UrlCheck(const QUrl &url, const Settings &settings, const HostPolicy &hosts, Transport &transport,
             HostPacer *pacer, QObject *parent = nullptr);
    ~UrlCheck() override;

    void start();
    const CheckOutcome &outcome() const { return m_outcome; }
    // The outcome, body and all, for the caller to keep: the check holds
    // no copy of the body after this.
    CheckOutcome takeOutcome() { return std::move(m_outcome); }

signals:
    void finished();

private:
    void startRequest();
    void sendRequest();
    void requestFinished();
    void finish();
    RequestOptions::Secrets secretsFor(const QUrl &url) const;

    Settings m_settings;
    const HostPolicy &m_hosts;
    Transport &m_transport;
    HostPacer *m_pacer;
    QUrl m_firstUrl;
    QUrl m_url;        // of the request under way
    QByteArray m_method; // of the request under way
    bool m_headRefused = false; // a HEAD was answered 405 or 501: GET from then on
    bool m_httpsAsked = false;  // a request of the check went over https
    QSet<QString> m_visited;
    CurlRequest m_request;
    CheckOutcome m_outcome;
};
