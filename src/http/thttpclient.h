#pragma once

#include "exchangestage.h"
#include "httpcomponent.h"
#include "workingfiles.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

#include <optional>

class HttpExchange;

// The window's HTTP client: one request at a time, blocking its caller while
// the application's events keep flowing, so that other handlers (an abort,
// a second request, closing the window) run nested inside the wait. Each
// request writes the last answer's header to the file named by Header and its
// body to the file named by Body, both in the current directory as it is when
// the request starts. Failures are thrown: ESocketError (EAbortError for an
// abort) for the connection, EConvertError for a bad port, std::runtime_error
// for the rest; what() is the user's message. It needs a QCoreApplication,
// and must not be destroyed by a handler nested in its own wait.
class THttpClient : public HttpComponent
{
public:
    THttpClient();
    ~THttpClient() override;
    THttpClient(const THttpClient &) = delete;
    THttpClient &operator=(const THttpClient &) = delete;

    // Settings, with the values the window uses.
    QString Header = WorkingFiles::Header; // the header file
    QString Body = WorkingFiles::Body;     // the body file
    QByteArray Host;   // the last request's host; a URL without one goes here
    int Port = 0;      // the last request's port; 0 makes the first one 80
    int TimeOut = 0;   // ms; > 0 limits the look-up and the connection attempt
    // Trust for https: the system's certificate authorities by default.
    QSslConfiguration TlsConfiguration = QSslConfiguration::defaultConfiguration();

    void head(const QByteArray &url) override;
    void get(const QByteArray &url) override;
    void options(const QByteArray &url) override;

    // Cancels the request in progress, which then fails with the message of
    // the stage it was in. Does nothing when no request runs; never throws.
    void abort() noexcept override;

    // Closes the connection of a request in progress (cancelling it like
    // abort()); the next request opens a fresh one. Never throws: closing a
    // socket cannot fail here.
    void disconnect() override;

    // Whether a request is in progress, and where it stands.
    bool isBusy() const { return m_exchange != nullptr; }
    ExchangeStage stage() const;

private:
    void request(const char *method, const QByteArray &url);

    HttpExchange *m_exchange = nullptr; // the running request's, on its stack
    bool m_tls = false;                 // whether the last target spoke TLS
    std::optional<QByteArray> m_cookie;
    QByteArray m_cookieHost;
};
