#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

#include <memory>
#include <vector>

class QTcpSocket;

// A forward proxy of ours on 127.0.0.1, as a client behind one meets it: a
// request in absolute form ("GET http://host:port/path") is passed on to that
// host in origin form and its answer back; "CONNECT host:port" opens a tunnel
// that carries the client's TLS to the host. Every request's header is
// recorded as it arrived.
class ForwardProxy : public QTcpServer
{
    Q_OBJECT

public:
    explicit ForwardProxy(QObject *parent = nullptr);
    ~ForwardProxy() override;

    bool start();
    // "http://127.0.0.1:<port>"
    QByteArray url() const;

    // The request lines, in the order they came ("GET http://... HTTP/1.1",
    // "CONNECT host:port HTTP/1.1").
    QList<QByteArray> requestLines() const;
    // The whole headers.
    QList<QByteArray> requests() const { return m_requests; }

private:
    struct Link;

    void readClient(Link *link);
    void upstreamConnected(Link *link);
    void drop(Link *link);

    std::vector<std::unique_ptr<Link>> m_links;
    QList<QByteArray> m_requests;
};
