#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>

#include <memory>
#include <vector>

class QTcpSocket;

// A forward proxy of ours on 127.0.0.1, as a client behind one meets it: a
// request in absolute form ("GET http://host:port/path") is passed on to that
// host in origin form and its answer back; "CONNECT host:port" opens a tunnel
// that carries the client's TLS to the host. Every request's header is
// recorded as it arrived. It never looks a name up: a host is an address, or
// a name given a route to a server of the test's (route()), else the client
// is answered 502.
class ForwardProxy : public QTcpServer
{
    Q_OBJECT

public:
    explicit ForwardProxy(QObject *parent = nullptr);
    ~ForwardProxy() override;

    bool start();
    // Requests and tunnels to host:port (a name, such as github.com) go to
    // the test's server at 127.0.0.1:localPort.
    void route(const QString &host, quint16 port, quint16 localPort);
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
    QHash<QString, quint16> m_routes; // "host:port" to a local port
    QList<QByteArray> m_requests;
};
