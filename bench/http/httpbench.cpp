// Benchmark driver for the HTTP component; bench/http.sh runs it.
//   korvel_http_bench serve PORTFILE [length|stall]  a local server on
//       127.0.0.1: answers every request with a short fixed answer (with
//       "Content-Length: 0" if asked) and closes, or (stall) reads requests
//       and never answers; writes its port to PORTFILE
//   korvel_http_bench heads URL N             N sequential HEAD requests through
//       THttpClient in the current directory; prints the seconds taken
//   korvel_http_bench stalled URL SECONDS     one request that waits on a stalled
//       server for SECONDS, made from a handler inside the running event loop
//       as the window makes it; prints the CPU seconds the process used meanwhile
#include "socketerror.h"
#include "thttpclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A short answer as a static page gets it; its body (none) ends at the close.
const QByteArray Answer = "HTTP/1.0 200 OK\r\n"
                          "Server: korvel-bench\r\n"
                          "Content-Type: text/html\r\n";

int serve(const QString &portFile, const QString &mode)
{
    const bool stall = mode == "stall";
    const QByteArray answer = Answer + (mode == "length" ? "Content-Length: 0\r\n\r\n" : "\r\n");
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QObject::connect(&server, &QTcpServer::newConnection, [&server, answer, stall] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, answer, stall] {
                *request += socket->readAll();
                if (stall || !request->contains("\r\n\r\n"))
                    return;
                // Out at once and closed right behind it, as a fast server
                // does: an HTTP/1.0 client reads until the close.
                socket->write(answer);
                socket->flush();
                socket->disconnectFromHost();
            });
        }
    });
    QFile file(portFile);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QByteArray::number(server.serverPort()));
    file.close();
    return QCoreApplication::exec();
}

int heads(const QByteArray &url, int n)
{
    THttpClient client;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i)
        client.head(url);
    std::printf("%.6f\n", timer.nsecsElapsed() / 1e9);
    return 0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int stalled(const QByteArray &url, double seconds)
{
    THttpClient client;
    QTimer::singleShot(0, [&] {
        // As in a click handler: an object scheduled for deletion by the
        // handler must not turn the wait into a busy loop.
        (new QObject)->deleteLater();
        QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, [&] { client.abort(); });
        QElapsedTimer wall;
        wall.start();
        const double before = cpuSeconds();
        try {
            client.head(url);
        } catch (const EAbortError &) {
        }
        std::printf("%.6f %.6f\n", cpuSeconds() - before, wall.nsecsElapsed() / 1e9);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == "serve")
        return serve(args.at(2), args.value(3));
    if (args.size() == 4 && args.at(1) == "heads")
        return heads(args.at(2).toUtf8(), args.at(3).toInt());
    if (args.size() == 4 && args.at(1) == "stalled")
        return stalled(args.at(2).toUtf8(), args.at(3).toDouble());
    std::fprintf(stderr, "usage: korvel_http_bench serve PORTFILE [length|stall] | heads URL N | stalled URL SECONDS\n");
    return 2;
}
