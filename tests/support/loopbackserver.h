#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

// A local HTTP server whose answers a handler decides, for tests that need
// several hosts or many requests. It listens on any loopback address
// (127.0.0.2 and up stand in for other hosts), in the test's own thread, and
// answers each request with what the handler says: bytes played after a delay
// (or dripped one at a time) and then the connection closed, or never an
// answer. It counts how many connections are open at once, from accept until
// it closes them itself after answering. ScriptedServer plays fixed bytes
// per path on 127.0.0.1 and can stall, stream and reset.
class LoopbackServer : public QTcpServer
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray bytes; // the whole request as it arrived
    };

    struct Reply
    {
        QByteArray bytes;
        int delayMs = 0;
        bool never = false; // send bytes, keep the connection open, say no more
        int dripMs = 0;     // > 0: the bytes go one at a time, this far apart
    };

    using Handler = std::function<Reply(const Request &)>;

    // Open connections counted over several servers (all "hosts" at once).
    struct OpenCount
    {
        int open = 0;
        int most = 0;
    };

    explicit LoopbackServer(QObject *parent = nullptr);
    ~LoopbackServer() override;

    bool start(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    // "http://<address>:<port>" and the path.
    QByteArray url(const QByteArray &path = "/") const;

    // Counts this server's connections into count as well.
    void shareCount(OpenCount *count) { m_shared = count; }
    // Without a handler, every request gets "200 OK".
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // A status line, the extra header lines and the body, as HTTP/1.0.
    static QByteArray answer(int status, const QByteArray &headerLines = {}, const QByteArray &body = {});

    QList<Request> requests() const { return m_requests; }
    int requestCount(const QByteArray &path) const;
    int open() const { return m_open; }
    int mostOpen() const { return m_mostOpen; }

private:
    struct Connection;

    void readRequest(Connection *connection);
    void drip(Connection *connection, const QByteArray &bytes, int dripMs);
    void close(Connection *connection);

    Handler m_handler;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QList<Request> m_requests;
    int m_open = 0;
    int m_mostOpen = 0;
    OpenCount *m_shared = nullptr;
};
