#pragma once

#include "transport/bytebudget.h"
#include "transport/requestoptions.h"
#include "transport/transport.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <curl/curl.h>

#include <functional>

// One HTTP request of a check, on libcurl: a HEAD or GET to one URL, no
// redirect followed. It keeps the header of the final answer (interim 1xx
// answers are dropped) and, when a body is wanted, the body up to a limit:
// at the limit the transfer stops, so an endless or highly compressed page
// costs no more memory than the limit. Without a body wanted the first bytes
// of one are read and dropped (a short one keeps the connection usable) and
// the transfer then stops. Easy handles are the transport's: one is taken
// for each request and given back when it ends. While the request runs, its
// header and body are written on the transport's thread (see CurlMulti),
// and read here only once it has ended. The body's bytes count in the
// transport's ByteBudget as they arrive (the transfer waits while they
// would go past it), and then until the last copy of its hold goes.
class CurlRequest
{
public:
    static constexpr qsizetype MaxHeader = 256 * 1024;
    // A body nobody wants is read this far, so that its connection can serve
    // the next request; a longer one costs less as a new connection.
    static constexpr qsizetype MaxDrained = 64 * 1024;

    struct Request
    {
        QByteArray method; // "HEAD" or "GET"
        QUrl url;          // may carry a user name and password
        qsizetype bodyLimit = 0; // 0: the body is not wanted
        int timeoutMs = 20000;   // from the start to the end of the transfer
        RequestOptions options;  // of the URL's host: User-Agent, headers, logins
        // The index of the login in options.logins() sent, -1: none; as
        // options.loginFor() chose it for secrets.
        int login = -1;
        // Which of the options' secrets it carries: fewer where a redirect
        // led to another host.
        RequestOptions::Secrets secrets = RequestOptions::Secrets::All;
        // The body is kept only when the answer says it is HTML (or says
        // nothing of its type); any other is drained like an unwanted one.
        bool htmlOnly = false;
    };

    explicit CurlRequest(Transport &transport);
    ~CurlRequest();
    CurlRequest(const CurlRequest &) = delete;
    CurlRequest &operator=(const CurlRequest &) = delete;

    // Starts the request; done is called once from the event loop when it
    // has ended. A request under way is dropped first.
    void start(const Request &request, std::function<void()> done);

    // The answer's header ended (then status and header are its own).
    bool answered() const { return m_headerEnded; }
    int status() const { return m_status; }
    const QByteArray &header() const { return m_header; }
    const QByteArray &body() const { return m_body; }
    // Hands the body over to the caller with its hold on the budget, to be
    // copied and let go of along with it.
    QByteArray handOverBody(ByteBudget::Hold *hold);
    bool bodyCut() const { return m_bodyCut; }
    // Why there is no answer; empty when there is one.
    const QString &error() const { return m_error; }
    // The same in a few lower-case words that name the kind of failure
    // ("connection refused", "timeout"), for a reason that has to be short.
    const QString &failure() const { return m_failure; }

private:
    static size_t headerCallback(char *data, size_t size, size_t count, void *self);
    static size_t bodyCallback(char *data, size_t size, size_t count, void *self);
    size_t takeHeader(QByteArrayView line);
    size_t takeBody(QByteArrayView bytes);
    bool bodyWanted();
    void finished(CURLcode result);
    // The transfer is over: what it kept is held by m_bodyHold from now on.
    void transferOver();
    void releaseHandle();
    QString failureText(CURLcode result) const;
    QString failureName(CURLcode result) const;
    QString stage() const;

    Transport &m_transport;
    CURL *m_easy = nullptr; // from the transport while a request is under way
    Transport::Profile m_profile; // what its options were last set for (Transport::takeHandle())
    bool m_running = false;
    Request m_request;
    std::function<void()> m_done;
    char m_errorText[CURL_ERROR_SIZE] = {};
    QByteArray m_header;
    QByteArray m_body;
    ByteBudget::Hold m_bodyHold;
    qsizetype m_drained = 0;
    int m_status = 0;
    bool m_headerStarted = false;
    bool m_headerEnded = false;
    bool m_bodyCut = false;
    bool m_stopped = false; // stopped on purpose: the answer is complete enough
    int m_typeWanted = -1;  // htmlOnly: whether the body's type is wanted, -1 before it is known
    QString m_stopReason;   // stopped because the answer is unusable
    QString m_error;
    QString m_failure;
};
