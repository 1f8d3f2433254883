#include "connectionpool.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

ConnectionPool::ConnectionPool(QObject *parent)
    : QObject(parent)
{
}

ConnectionPool::~ConnectionPool()
{
    for (const auto &sockets : std::as_const(m_idle)) {
        for (QTcpSocket *socket : sockets) {
            socket->disconnect(this);
            socket->abort();
        }
    }
}

QString ConnectionPool::placeOf(const QString &address, int port)
{
    return address + QLatin1Char('|') + QString::number(port);
}

std::unique_ptr<QTcpSocket> ConnectionPool::take(const QString &place)
{
    auto found = m_idle.find(place);
    if (found == m_idle.end())
        return {};
    std::vector<QTcpSocket *> &sockets = found.value();
    while (!sockets.empty()) {
        // The most recently used one: the least likely to have been closed.
        QTcpSocket *socket = sockets.back();
        sockets.pop_back();
        socket->disconnect(this);
        socket->setParent(nullptr);
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0)
            return std::unique_ptr<QTcpSocket>(socket);
        socket->abort();
        socket->deleteLater();
    }
    return {};
}

void ConnectionPool::put(const QString &place, std::unique_ptr<QTcpSocket> socket)
{
    socket->disconnect();
    std::vector<QTcpSocket *> &sockets = m_idle[place];
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0
        || int(sockets.size()) >= MaxIdlePerPlace) {
        socket->abort();
        QTcpSocket *raw = socket.release();
        // We may be inside one of its signals.
        raw->setParent(this);
        QTimer::singleShot(0, this, [raw] { delete raw; });
        return;
    }
    QTcpSocket *raw = socket.release();
    raw->setParent(this);
    // Anything from the server while the connection waits (a close, or
    // bytes nobody asked for) ends it.
    connect(raw, &QTcpSocket::readyRead, this, [this, raw] { drop(raw); });
    connect(raw, &QTcpSocket::disconnected, this, [this, raw] { drop(raw); });
    connect(raw, &QTcpSocket::errorOccurred, this, [this, raw] { drop(raw); });
    sockets.push_back(raw);
}

void ConnectionPool::drop(QTcpSocket *socket)
{
    for (auto &sockets : m_idle) {
        const auto it = std::find(sockets.begin(), sockets.end(), socket);
        if (it == sockets.end())
            continue;
        sockets.erase(it);
        socket->disconnect(this);
        socket->abort();
        // We are inside one of its signals.
        QTimer::singleShot(0, this, [socket] { delete socket; });
        return;
    }
}
