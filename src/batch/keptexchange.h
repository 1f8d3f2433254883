#pragma once

#include "answerreader.h"
#include "exchangestage.h"
#include "httpexchange.h"
#include "httpsession.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <memory>

class ConnectionPool;
class ExchangeSink;
class QHostInfo;
class QSocketNotifier;
class QTcpSocket;

// Certificate authorities trusted beside the system's. The system's own TLS
// settings are only loaded for a request that speaks TLS, so a run without
// https does not pay for loading the TLS library.
struct TlsSettings
{
    QList<QSslCertificate> extraAuthorities;

    void addCaCertificate(const QSslCertificate &authority) { extraAuthorities.append(authority); }
    void addCaCertificates(const QList<QSslCertificate> &authorities) { extraAuthorities += authorities; }
};

// What every request of a check is sent with.
struct ExchangeSettings
{
    // Further request lines, each ended by CR LF (a User-Agent, say).
    QByteArray extraHeaderLines;
    TlsSettings tls;

    // The engine's options for one request: no redirects followed, no time
    // limit of its own (the check has one), TLS as the system has it plus
    // the extra authorities.
    HttpExchange::Options options() const;
};

// One request of korvel-check, over a connection kept open for the next
// one where the server agrees. Given a pool, a plain http request asks for
// "Connection: keep-alive" (still HTTP/1.0) and takes an idle connection to
// the same host and port from the pool, else opens one. When the answer's
// header says "Connection: keep-alive" and its end is known (a HEAD, or a
// Content-Length), the answer ends there and the connection goes back to the
// pool; otherwise it is read until the server closes, as ever. A kept
// connection that the server closed meanwhile is tried once more on a new
// one. Without a pool, for https, and wherever the look-up or the connection
// fails, the request is an HttpExchange's, exactly as it would be alone.
// Redirects are not followed here.
class KeptExchange : public QObject
{
    Q_OBJECT

public:
    KeptExchange(ExchangeSink *sink, ConnectionPool *pool, QObject *parent = nullptr);
    ~KeptExchange() override;

    void setSettings(const ExchangeSettings &settings) { m_settings = settings; }
    void setSession(const HttpSession &session) { m_session = m_startSession = session; }
    const HttpSession &session() const;

    void start(QByteArrayView method, QByteArrayView url);
    void abort();

    ExchangeStage stage() const;
    bool isFinished() const { return stage() == ExchangeStage::Finished; }
    const QString &errorMessage() const;
    int statusCode() const;

signals:
    void finished();

private:
    void startWithPool();
    void lookedUp(const QHostInfo &info);
    void connectTo(const QHostAddress &address);
    void attemptSettled();
    void dropAttempt();
    void useSocket(std::unique_ptr<QTcpSocket> socket, bool reused);
    void sendRequest();
    void readAvailable();
    void headerEnded(QByteArrayView bodyStart);
    void bodyBytes(QByteArrayView bytes);
    void onSocketError(QAbstractSocket::SocketError error);
    void closedEarly();
    void answerClosed();
    void keepConnection();
    void delegate();
    void fail(const QString &message);
    void succeed();
    void finish();
    void dropSocket();

    ExchangeSink *m_sink;
    ConnectionPool *m_pool;
    ExchangeSettings m_settings;
    HttpSession m_session;
    HttpSession m_startSession; // as given, for the engine when it takes over
    QByteArray m_method;
    QByteArray m_url;
    QByteArray m_path;
    QString m_place;
    ExchangeStage m_stage = ExchangeStage::Idle;
    QString m_error;
    int m_lookupId = -1;
    std::unique_ptr<QTcpSocket> m_socket;
    int m_attemptFd = -1;                 // a connection under way, not yet a socket's
    QSocketNotifier *m_attempt = nullptr; // tells when it is made or has failed
    bool m_reused = false;   // the connection came from the pool
    bool m_gotBytes = false; // some of the answer arrived
    bool m_keep = false;     // the answer's end is known and the server keeps the connection
    qint64 m_bodyLeft = -1;  // bytes of the body still to come, -1 until the close
    AnswerReader m_reader;
    QByteArray m_header;     // as far as it is read, for its fields
    QString m_stopMessage;   // the sink wanted no more; the rest is read and dropped
    std::unique_ptr<HttpExchange> m_fallback;
};
