#include "loopbackserver.h"

#include <QTcpSocket>
#include <QTimer>

struct LoopbackServer::Connection
{
    std::unique_ptr<QTcpSocket> socket;
    QByteArray received;
    bool answered = false;
    bool counted = true; // still counted as open
};

LoopbackServer::LoopbackServer(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            auto connection = std::make_unique<Connection>();
            Connection *raw = connection.get();
            socket->setParent(nullptr);
            connection->socket.reset(socket);
            m_connections.push_back(std::move(connection));
            m_mostOpen = std::max(m_mostOpen, ++m_open);
            if (m_shared)
                m_shared->most = std::max(m_shared->most, ++m_shared->open);
            connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readRequest(raw); });
            // A client that gives up first (a time limit, an early stop) ends
            // the connection as well.
            connect(socket, &QTcpSocket::disconnected, this, [this, raw] { close(raw); });
        }
    });
}

LoopbackServer::~LoopbackServer()
{
    for (auto &connection : m_connections)
        connection->socket->disconnect(this);
}

bool LoopbackServer::start(const QHostAddress &address, quint16 port)
{
    return listen(address, port);
}

QByteArray LoopbackServer::url(const QByteArray &path) const
{
    return "http://" + serverAddress().toString().toLatin1() + ':' + QByteArray::number(serverPort()) + path;
}

QByteArray LoopbackServer::answer(int status, const QByteArray &headerLines, const QByteArray &body)
{
    return "HTTP/1.0 " + QByteArray::number(status) + " Status\r\n" + headerLines + "\r\n" + body;
}

int LoopbackServer::requestCount(const QByteArray &path) const
{
    int count = 0;
    for (const Request &request : m_requests)
        count += request.path == path ? 1 : 0;
    return count;
}

void LoopbackServer::readRequest(Connection *connection)
{
    connection->received += connection->socket->readAll();
    if (connection->answered || !connection->received.contains("\r\n\r\n"))
        return;
    connection->answered = true;
    const QByteArray firstLine = connection->received.left(connection->received.indexOf("\r\n"));
    const QList<QByteArray> fields = firstLine.split(' ');
    Request request{fields.value(0), fields.value(1), connection->received};
    m_requests.append(request);
    const Reply reply = m_handler ? m_handler(request) : Reply{answer(200)};
    if (reply.never) {
        connection->socket->write(reply.bytes); // a start, if any, and then silence
        return;
    }
    if (reply.dripMs > 0)
        return drip(connection, reply.bytes, reply.dripMs);
    QTimer::singleShot(reply.delayMs, this, [this, connection, bytes = reply.bytes] {
        if (!connection->counted)
            return; // the client went away meanwhile
        connection->socket->write(bytes);
        close(connection);
    });
}

void LoopbackServer::close(Connection *connection)
{
    if (!connection->counted)
        return;
    connection->counted = false;
    --m_open;
    if (m_shared)
        --m_shared->open;
    connection->socket->disconnectFromHost();
}

void LoopbackServer::drip(Connection *connection, const QByteArray &bytes, int dripMs)
{
    if (!connection->counted)
        return; // the client went away
    if (bytes.isEmpty())
        return close(connection);
    connection->socket->write(bytes.left(1));
    QTimer::singleShot(dripMs, this, [this, connection, rest = bytes.mid(1), dripMs] { drip(connection, rest, dripMs); });
}
