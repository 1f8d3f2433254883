#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

// A local HTTP server for tests that plays exact bytes. It listens on
// 127.0.0.1 at a free port, in the test's own thread (a client that waits in
// the event loop lets it run). Every connection's request bytes are recorded
// in order. Once a request's empty line has arrived, the script for its path
// (the second field of the request line; AnyPath for every other path) is
// played: answer bytes and close, or part of an answer and a stall until
// release(). A path without a script gets "HTTP/1.0 404 Not Found".
//
//   ScriptedServer server;
//   server.start();
//   server.answer("/", "HTTP/1.0 200 OK\r\n\r\nhello");
//   client.head(server.url("/"));
//   QCOMPARE(server.requests().size(), 1);
class ScriptedServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr const char *AnyPath = "*";
    // A length for stream(): the pattern goes on until the client goes.
    static constexpr qint64 Endless = -1;

    // What the server does with a connection before it reads anything.
    enum class OnAccept {
        Serve,     // read the request and play the script
        Close,     // close at once, reading nothing
        NeverRead, // keep it open and never read past its first byte
        Reset,     // reset it at once (RST, not an orderly close)
    };

    // Moments a test can act on (an abort, a check). Hooks run from the event
    // loop right after the moment, never inside the server's own socket code.
    enum class Moment {
        Accepted,  // a connection was accepted
        FirstData, // its first bytes arrived (also in NeverRead mode)
        Request,   // a whole request arrived (its script has begun)
        Stalled,   // a stalled script has sent its first part
        Closed,    // the server finished an answer and closed (or reset)
    };

    explicit ScriptedServer(QObject *parent = nullptr);
    ~ScriptedServer() override;

    // Starts listening on 127.0.0.1 at a free port (or the given one), plain
    // or with TLS.
    bool start(quint16 port = 0);
    bool startTls(const QSslCertificate &certificate, const QSslKey &key);
    quint16 port() const;

    // "http://127.0.0.1:<port>" followed by path ("https://" with TLS).
    QByteArray url(const QByteArray &path = "/") const;

    // Plays bytes for path and closes.
    void answer(const QByteArray &path, const QByteArray &bytes);
    // Plays header, then bodySize bytes of filler, as fast as the client
    // reads them, without holding the body in memory; then closes.
    void answerLarge(const QByteArray &path, const QByteArray &header, qint64 bodySize);
    // Plays before, stalls until release(), then plays after and closes.
    void stall(const QByteArray &path, const QByteArray &before, const QByteArray &after = {});
    // Plays before, then pattern over and over for patternBytes bytes (a
    // multiple of its size keeps its lines whole; Endless: until the client
    // closes), then after, and closes. The bytes are made as fast as the
    // client reads them and never held, so an answer of any size costs the
    // server no memory.
    void stream(const QByteArray &path, const QByteArray &before, const QByteArray &pattern,
                qint64 patternBytes, const QByteArray &after = {});
    // Plays bytes and, once the client's system has taken all of them,
    // resets the connection instead of closing it.
    void answerThenReset(const QByteArray &path, const QByteArray &bytes);
    void setOnAccept(OnAccept onAccept);
    // Ends every stall (a NeverRead connection is closed).
    void release();
    // Resets every open connection (stalled, streaming or never read): what
    // was sent reaches the client first, then an RST instead of a FIN.
    void reset();

    void when(Moment moment, std::function<void()> hook);

    // The bytes each connection sent, in the order of the connections.
    QList<QByteArray> requests() const;
    // Spins the event loop until n connections have sent whole requests.
    bool waitForRequests(int n, int timeoutMs = 5000);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Script;
    struct Connection;

    void readRequest(Connection *connection);
    void play(Connection *connection, const Script &script);
    void sendMore(Connection *connection);
    void finish(Connection *connection);
    void resetWhenDelivered(Connection *connection, int triesLeft);
    void fire(Moment moment);

    bool m_tls = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
    OnAccept m_onAccept = OnAccept::Serve;
    QHash<QByteArray, std::shared_ptr<Script>> m_scripts;
    QHash<int, std::function<void()>> m_hooks;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QList<QByteArray> m_requests;
    int m_completeRequests = 0;
};
