#pragma once

#include "httpexchange.h"
#include "keptexchange.h"
#include "httpsession.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

class ConnectionPool;
class ResponseSink;

// What one attempt at a URL came to.
struct CheckOutcome
{
    bool answered = false; // an answer's header arrived (the last one, after redirects)
    int status = 0;        // its status code, 0 without one
    QByteArray code;       // its three-character response code, as the window reads it
    QUrl finalUrl;         // the address of the last request made
    int redirects = 0;
    QString error;         // no answer, or a redirect that could not be followed
    std::optional<qint64> retryAfterMs; // the answer's Retry-After, when readable
    QByteArray body;       // the page, when it was asked for
};

// Checks one URL: one request, then the redirects it leads to (each resolved
// against the address that gave it), and GET again where HEAD was answered
// 405 or 501 and head,get is allowed. Every request has its own time limit,
// from the look-up to the end of the header (or of the body, when kept).
class UrlCheck : public QObject
{
    Q_OBJECT

public:
    enum class Methods { Head, Get, HeadThenGet };

    struct Settings
    {
        Methods methods = Methods::HeadThenGet;
        int timeoutMs = 20000;
        int maxRedirects = 20;
        ExchangeSettings exchange; // TLS authorities, extra request lines
        qsizetype bodyLimit = 0;        // > 0: GET, and keep the body up to this size
        // Where plain http connections are kept between requests, when the
        // server agrees; nullptr: a new connection for every request.
        ConnectionPool *pool = nullptr;
    };

    UrlCheck(const QUrl &url, const Settings &settings, QObject *parent = nullptr);
    ~UrlCheck() override;

    void start();
    const CheckOutcome &outcome() const { return m_outcome; }

signals:
    void finished();

private:
    void startRequest();
    void requestFinished();
    void timedOut();
    void finish();

    Settings m_settings;
    QUrl m_url;        // of the request under way
    QByteArray m_method;
    QSet<QString> m_visited;
    HttpSession m_session;
    std::unique_ptr<ResponseSink> m_sink;
    KeptExchange *m_exchange = nullptr;
    QTimer m_timer;
    QString m_timeoutMessage;
    CheckOutcome m_outcome;
};
