#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTcpSocket;

// Idle connections that a server agreed to keep open after an answer, by
// "address:port", for the next request to the same place. A connection that
// the server closes while it waits here is dropped at once; what is still
// here when the pool goes is closed with it.
class ConnectionPool : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxIdlePerPlace = 32;

    explicit ConnectionPool(QObject *parent = nullptr);
    ~ConnectionPool() override;

    static QString placeOf(const QString &address, int port);

    // An idle connection to place, or nullptr. The caller owns it.
    std::unique_ptr<QTcpSocket> take(const QString &place);
    // Keeps a connection that has just finished an answer whole. Every
    // signal it had is cut; one with unread bytes is not kept.
    void put(const QString &place, std::unique_ptr<QTcpSocket> socket);

private:
    void drop(QTcpSocket *socket);

    QHash<QString, std::vector<QTcpSocket *>> m_idle; // owned, children of this pool
};
