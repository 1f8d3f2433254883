// Connections kept open between the requests of korvel-check: several HEADs
// over one connection, servers that close a kept connection or refuse to keep
// it, the GET fallback, and answers whose end is known only by the close.
#include "checkscheduler.h"
#include "rununtildone.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <vector>

namespace {

// How the server treats the connections its clients ask it to keep.
enum class Keeping {
    Keeps,           // answers "Connection: keep-alive" with a Content-Length
    ClosesAfter,     // says keep-alive, then closes right after the answer
    DropsSecond,     // says keep-alive, then closes on the next request unanswered
    Refuses,         // answers "Connection: close" and closes
    NoLength,        // says keep-alive, gives no Content-Length, closes after the body
    HeadNotAllowed,  // 405 to HEAD, 200 with a Content-Length to GET, keeps
    Resets,          // resets every connection as soon as it accepts it
};

// An HTTP/1.0 server on 127.0.0.1 that serves several requests over one
// connection as told, and counts its connections and requests.
class KeepingServer : public QTcpServer
{
public:
    explicit KeepingServer(Keeping keeping)
        : m_keeping(keeping)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                if (m_keeping == Keeping::Resets) {
                    const linger abortive{1, 0};
                    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
                    socket->close();
                    socket->deleteLater();
                    continue;
                }
                serve(socket);
            }
        });
    }

    QByteArray url(const QByteArray &path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(serverPort()) + path;
    }

    int connections = 0;
    QByteArrayList requests; // each whole, as it arrived

private:
    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        auto served = std::make_shared<int>(0);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, served] {
            *buffer += socket->readAll();
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray request = buffer->left(end + 4);
                buffer->remove(0, end + 4);
                requests.append(request);
                if (!answer(socket, request, (*served)++))
                    return;
            }
        });
    }

    // Writes the answer; false when the connection is closed.
    bool answer(QTcpSocket *socket, const QByteArray &request, int index)
    {
        const bool head = request.startsWith("HEAD ");
        const QByteArray body = "hello";
        auto close = [socket] {
            socket->disconnectFromHost();
            return false;
        };
        switch (m_keeping) {
        case Keeping::Keeps:
            socket->write(answerBytes(200, "Connection: keep-alive\r\nContent-Length: 5\r\n", head ? "" : body));
            return true;
        case Keeping::ClosesAfter:
            socket->write(answerBytes(200, "Connection: keep-alive\r\nContent-Length: 5\r\n", head ? "" : body));
            return close();
        case Keeping::DropsSecond:
            if (index > 0)
                return close();
            socket->write(answerBytes(200, "Connection: keep-alive\r\nContent-Length: 5\r\n", head ? "" : body));
            return true;
        case Keeping::Refuses:
            socket->write(answerBytes(200, "Connection: close\r\nContent-Length: 5\r\n", head ? "" : body));
            return close();
        case Keeping::NoLength:
            socket->write(answerBytes(200, "Connection: keep-alive\r\n", head ? "" : body));
            return close();
        case Keeping::Resets:
            return close();
        case Keeping::HeadNotAllowed:
            if (head)
                socket->write(answerBytes(405, "Connection: keep-alive\r\nContent-Length: 0\r\n", ""));
            else
                socket->write(answerBytes(200, "Connection: keep-alive\r\nContent-Length: 5\r\n", body));
            return true;
        }
        return close();
    }

    static QByteArray answerBytes(int status, const QByteArray &lines, const QByteArray &body)
    {
        return "HTTP/1.0 " + QByteArray::number(status) + " X\r\nContent-Type: text/plain\r\n" + lines + "\r\n" + body;
    }

    Keeping m_keeping;
};

} // namespace

class KeptConnections : public QObject
{
    Q_OBJECT

private slots:
    void requestsShareConnections_data();
    void requestsShareConnections();
    void withoutKeepingEveryRequestHasItsConnection();
    void connectionResetAtOnceFailsOnce();
};

void KeptConnections::requestsShareConnections_data()
{
    QTest::addColumn<int>("keeping");
    QTest::addColumn<int>("methods");
    QTest::addColumn<qsizetype>("bodyLimit");
    QTest::addColumn<int>("urls");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QByteArrayList>("methodsSent");

    const int headThenGet = int(UrlCheck::Methods::HeadThenGet);
    const int get = int(UrlCheck::Methods::Get);
    QTest::newRow("several HEADs over one connection")
        << int(Keeping::Keeps) << headThenGet << qsizetype(0) << 5 << 1
        << QByteArrayList{"HEAD", "HEAD", "HEAD", "HEAD", "HEAD"};
    QTest::newRow("GETs with a Content-Length over one connection")
        << int(Keeping::Keeps) << get << qsizetype(0) << 3 << 1 << QByteArrayList{"GET", "GET", "GET"};
    QTest::newRow("pages with a Content-Length over one connection")
        << int(Keeping::Keeps) << get << qsizetype(1000) << 3 << 1 << QByteArrayList{"GET", "GET", "GET"};
    QTest::newRow("server closes after each answer it said it would keep")
        << int(Keeping::ClosesAfter) << headThenGet << qsizetype(0) << 3 << 3
        << QByteArrayList{"HEAD", "HEAD", "HEAD"};
    // Each later request finds its kept connection closed unanswered and is
    // sent once more on a new one.
    QTest::newRow("server closes a kept connection on the next request")
        << int(Keeping::DropsSecond) << headThenGet << qsizetype(0) << 3 << 3
        << QByteArrayList{"HEAD", "HEAD", "HEAD", "HEAD", "HEAD"};
    QTest::newRow("server refuses to keep connections")
        << int(Keeping::Refuses) << headThenGet << qsizetype(0) << 3 << 3
        << QByteArrayList{"HEAD", "HEAD", "HEAD"};
    QTest::newRow("GET fallback after 405, Content-Length, one connection")
        << int(Keeping::HeadNotAllowed) << headThenGet << qsizetype(0) << 2 << 1
        << QByteArrayList{"HEAD", "GET", "HEAD", "GET"};
    QTest::newRow("page without Content-Length is read until the close")
        << int(Keeping::NoLength) << get << qsizetype(1000) << 3 << 3 << QByteArrayList{"GET", "GET", "GET"};
    QTest::newRow("GET without Content-Length: no reuse")
        << int(Keeping::NoLength) << get << qsizetype(0) << 3 << 3 << QByteArrayList{"GET", "GET", "GET"};
}

void KeptConnections::requestsShareConnections()
{
    QFETCH(int, keeping);
    QFETCH(int, methods);
    QFETCH(qsizetype, bodyLimit);
    QFETCH(int, urls);
    QFETCH(int, connections);
    QFETCH(QByteArrayList, methodsSent);

    KeepingServer server{Keeping(keeping)};
    QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost)));
    CheckScheduler::Limits limits;
    limits.jobs = 1;
    limits.perHost = 1;
    limits.keepAlive = true;
    UrlCheck::Settings settings;
    settings.methods = UrlCheck::Methods(methods);
    settings.timeoutMs = 5000;
    CheckScheduler scheduler(limits, settings);
    for (int i = 0; i < urls; ++i)
        scheduler.add(QUrl(QString::fromLatin1(server.url("/p/" + QByteArray::number(i)))), bodyLimit);
    QVERIFY(runUntilDone(scheduler, 10000));

    for (int i = 0; i < urls; ++i) {
        const CheckOutcome &outcome = scheduler.result(i).outcome;
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.status, 200);
        QCOMPARE(outcome.body, bodyLimit > 0 ? QByteArray("hello") : QByteArray());
    }
    QCOMPARE(server.connections, connections);
    QByteArrayList sent;
    for (const QByteArray &request : std::as_const(server.requests)) {
        sent.append(request.left(request.indexOf(' ')));
        QVERIFY2(request.contains(" HTTP/1.0\r\n"), request.constData());
        QVERIFY2(request.contains("\r\nConnection: keep-alive\r\n"), request.constData());
    }
    QCOMPARE(sent, methodsSent);
}

void KeptConnections::withoutKeepingEveryRequestHasItsConnection()
{
    KeepingServer server(Keeping::Keeps);
    QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost)));
    CheckScheduler::Limits limits;
    limits.jobs = 1;
    limits.perHost = 1;
    UrlCheck::Settings settings;
    settings.timeoutMs = 5000;
    CheckScheduler scheduler(limits, settings);
    for (int i = 0; i < 3; ++i)
        scheduler.add(QUrl(QString::fromLatin1(server.url("/q/" + QByteArray::number(i)))));
    QVERIFY(runUntilDone(scheduler, 10000));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(scheduler.result(i).outcome.status, 200);
    QCOMPARE(server.connections, 3);
    for (const QByteArray &request : std::as_const(server.requests))
        QVERIFY2(!request.contains("Connection:"), request.constData());
}

void KeptConnections::connectionResetAtOnceFailsOnce()
{
    // Each URL fails on its own, soon, after a connection or two: no storm
    // of new connections until the time limit.
    KeepingServer server{Keeping::Resets};
    QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost)));
    CheckScheduler::Limits limits;
    limits.jobs = 2;
    limits.perHost = 2;
    limits.keepAlive = true;
    UrlCheck::Settings settings;
    settings.timeoutMs = 3000;
    CheckScheduler scheduler(limits, settings);
    scheduler.add(QUrl(QString::fromLatin1(server.url("/r/1"))));
    scheduler.add(QUrl(QString::fromLatin1(server.url("/r/2"))));
    QVERIFY(runUntilDone(scheduler, 10000));
    for (int i = 0; i < 2; ++i) {
        const CheckOutcome &outcome = scheduler.result(i).outcome;
        QVERIFY(!outcome.answered);
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY2(!outcome.error.startsWith(QStringLiteral("timed out")), qPrintable(outcome.error));
    }
    QVERIFY2(server.connections <= 4, qPrintable(QString::number(server.connections)));
}

QTEST_GUILESS_MAIN(KeptConnections)
#include "tst_keptconnections.moc"
