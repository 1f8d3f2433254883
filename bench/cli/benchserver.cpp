// A web server for the korvel-check benchmark: it listens on several loopback
// addresses at one port and answers every request after a fixed delay, as a
// distant server would. HTTP/1.1 connections are kept open between requests
// (clients that can reuse them may), HTTP/1.0 ones only when the request
// asks for "Connection: keep-alive", as common servers do; the others are
// closed after the answer.
//   korvel_bench_cli_server PORTFILE FIRST_ADDRESS COUNT DELAY_MS PAGEFILE
// listens on FIRST_ADDRESS and the COUNT-1 addresses after it, at a free
// port written to PORTFILE; "/page.html" is PAGEFILE with "{port}" replaced by
// that port, "/robots.txt" allows
// everything, any other path is an empty 200 page. Every answer carries a
// "LinkChecker" header, which lets that checker lift its per-host throttle.
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QByteArray g_page;
int g_delayMs = 0;

QByteArray answer(const QByteArray &path, bool keepAlive, bool head)
{
    QByteArray body;
    QByteArray type = "text/plain";
    if (path == "/page.html") {
        body = g_page;
        type = "text/html";
    } else if (path == "/robots.txt") {
        body = "User-agent: *\nAllow: /\n";
    }
    QByteArray bytes = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\nLinkChecker: 1\r\n"
                     + (keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n") + "\r\n";
    if (!head)
        bytes += body;
    return bytes;
}

// One connection: answers its requests in turn, each after the delay.
void serve(QTcpSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    auto busy = std::make_shared<bool>(false);
    auto next = std::make_shared<std::function<void()>>();
    *next = [socket, buffer, busy, next] {
        if (*busy)
            return;
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray request = buffer->left(end);
        buffer->remove(0, end + 4);
        const QByteArray line = request.left(request.indexOf("\r\n"));
        const QList<QByteArray> fields = line.split(' ');
        const bool head = fields.value(0) == "HEAD";
        // As common servers do: HTTP/1.1 keeps the connection unless asked
        // to close it, HTTP/1.0 only when asked to keep it.
        const QByteArray lower = request.toLower();
        const bool keepAlive = fields.value(2) == "HTTP/1.1" ? !lower.contains("connection: close")
                                                             : lower.contains("connection: keep-alive");
        *busy = true;
        QTimer::singleShot(g_delayMs, socket, [socket, busy, next, keepAlive, bytes = answer(fields.value(1), keepAlive, head)] {
            socket->write(bytes);
            *busy = false;
            if (!keepAlive) {
                socket->disconnectFromHost();
                return;
            }
            (*next)();
        });
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, next] {
        *buffer += socket->readAll();
        (*next)();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, next] {
        *next = nullptr; // breaks the cycle the closure keeps
        socket->deleteLater();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fputs("usage: korvel_bench_cli_server PORTFILE FIRST_ADDRESS COUNT DELAY_MS PAGEFILE\n", stderr);
        return 2;
    }
    const QHostAddress first(QString::fromLatin1(argv[2]));
    const int count = QByteArray(argv[3]).toInt();
    g_delayMs = QByteArray(argv[4]).toInt();
    QFile page(QString::fromLocal8Bit(argv[5]));
    if (!page.open(QIODevice::ReadOnly))
        return 2;
    g_page = page.readAll();

    std::vector<std::unique_ptr<QTcpServer>> servers;
    quint16 port = 0;
    for (int i = 0; i < count; ++i) {
        auto server = std::make_unique<QTcpServer>();
        server->setMaxPendingConnections(1000);
        if (!server->listen(QHostAddress(first.toIPv4Address() + quint32(i)), port)) {
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server->errorString()));
            return 1;
        }
        port = server->serverPort();
        QTcpServer *raw = server.get();
        QObject::connect(raw, &QTcpServer::newConnection, raw, [raw] {
            while (QTcpSocket *socket = raw->nextPendingConnection())
                serve(socket);
        });
        servers.push_back(std::move(server));
    }
    g_page.replace("{port}", QByteArray::number(port));
    QFile portFile(QString::fromLocal8Bit(argv[1]));
    if (!portFile.open(QIODevice::WriteOnly))
        return 2;
    portFile.write(QByteArray::number(port));
    portFile.close();
    return app.exec();
}
