#include "forwardproxy.h"

#include <QTcpSocket>
#include <QUrl>

struct ForwardProxy::Link
{
    std::unique_ptr<QTcpSocket> client;
    std::unique_ptr<QTcpSocket> upstream;
    QByteArray head;       // the client's bytes until the header ends
    bool headDone = false;
    bool tunnel = false;   // CONNECT
    bool piping = false;   // bytes now go straight through
    QByteArray forward;    // what goes upstream once it is connected
};

ForwardProxy::ForwardProxy(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            auto link = std::make_unique<Link>();
            Link *raw = link.get();
            socket->setParent(nullptr);
            link->client.reset(socket);
            m_links.push_back(std::move(link));
            connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readClient(raw); });
            connect(socket, &QTcpSocket::disconnected, this, [this, raw] { drop(raw); });
        }
    });
}

ForwardProxy::~ForwardProxy()
{
    for (auto &link : m_links) {
        link->client->disconnect(this);
        if (link->upstream)
            link->upstream->disconnect(this);
    }
}

bool ForwardProxy::start()
{
    return listen(QHostAddress(QHostAddress::LocalHost), 0);
}

void ForwardProxy::route(const QString &host, quint16 port, quint16 localPort)
{
    m_routes.insert(host.toLower() + u':' + QString::number(port), localPort);
}

QByteArray ForwardProxy::url() const
{
    return "http://127.0.0.1:" + QByteArray::number(serverPort());
}

QList<QByteArray> ForwardProxy::requestLines() const
{
    QList<QByteArray> lines;
    for (const QByteArray &request : m_requests)
        lines.append(request.left(request.indexOf("\r\n")));
    return lines;
}

void ForwardProxy::readClient(Link *link)
{
    const QByteArray bytes = link->client->readAll();
    if (link->piping) {
        link->upstream->write(bytes);
        return;
    }
    if (link->headDone) {
        link->forward += bytes;
        return;
    }
    link->head += bytes;
    const qsizetype end = link->head.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    link->headDone = true;
    const QByteArray header = link->head.left(end + 4);
    const QByteArray rest = link->head.mid(end + 4);
    m_requests.append(header);
    const qsizetype lineEnd = header.indexOf("\r\n");
    const QList<QByteArray> fields = header.left(lineEnd).split(' ');
    QString host;
    quint16 port = 0;
    if (fields.value(0) == "CONNECT") {
        link->tunnel = true;
        const QByteArray authority = fields.value(1);
        host = QString::fromLatin1(authority.left(authority.lastIndexOf(':')));
        port = quint16(authority.mid(authority.lastIndexOf(':') + 1).toUInt());
        link->forward = rest;
    } else {
        const QUrl target(QString::fromLatin1(fields.value(1)));
        host = target.host();
        port = quint16(target.port(80));
        const QByteArray path = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        link->forward = fields.value(0) + ' ' + (path.isEmpty() ? QByteArray("/") : path) + ' ' + fields.value(2)
                        + header.mid(lineEnd) + rest;
    }
    const auto routed = m_routes.constFind(host.toLower() + u':' + QString::number(port));
    QHostAddress address;
    if (routed != m_routes.cend()) {
        address = QHostAddress(QHostAddress::LocalHost);
        port = *routed;
    } else if (!address.setAddress(host.startsWith(u'[') ? host.mid(1, host.size() - 2) : host)) {
        // A name of the outside world: never looked up.
        link->client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        drop(link);
        return;
    }
    link->upstream = std::make_unique<QTcpSocket>();
    connect(link->upstream.get(), &QTcpSocket::connected, this, [this, link] { upstreamConnected(link); });
    connect(link->upstream.get(), &QTcpSocket::readyRead, this,
            [link] { link->client->write(link->upstream->readAll()); });
    connect(link->upstream.get(), &QTcpSocket::disconnected, this, [this, link] { drop(link); });
    connect(link->upstream.get(), &QTcpSocket::errorOccurred, this, [this, link](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError && !link->piping) {
            link->client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            drop(link);
        }
    });
    link->upstream->connectToHost(address, port);
}

void ForwardProxy::upstreamConnected(Link *link)
{
    if (link->tunnel)
        link->client->write("HTTP/1.1 200 Connection established\r\n\r\n");
    link->piping = true;
    link->upstream->write(link->forward);
    link->forward.clear();
}

void ForwardProxy::drop(Link *link)
{
    // Whatever one side sent reaches the other before it closes too.
    if (link->upstream && link->upstream->bytesAvailable() > 0)
        link->client->write(link->upstream->readAll());
    link->client->disconnectFromHost();
    if (link->upstream)
        link->upstream->disconnectFromHost();
}
