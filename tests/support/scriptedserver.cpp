#include "scriptedserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSslSocket>
#include <QTimer>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

constexpr qint64 FillerChunk = 64 * 1024;
constexpr qint64 MaxQueued = 256 * 1024;

// A chunk of whole repetitions of the pattern, shared by every script that
// streams it (a test may script a thousand pages of one pattern).
QByteArray fillerOf(const QByteArray &pattern)
{
    static QHash<QByteArray, QByteArray> chunks;
    auto chunk = chunks.find(pattern);
    if (chunk == chunks.end())
        chunk = chunks.insert(pattern, pattern.repeated(qMax<qsizetype>(1, FillerChunk / pattern.size())));
    return *chunk;
}

} // namespace

struct ScriptedServer::Script
{
    QByteArray before;
    QByteArray after;
    bool stalls = false;
    qint64 fillerBytes = 0; // Endless: until the client closes
    // What the filler is made of: whole repetitions of the pattern.
    QByteArray fillerChunk = fillerOf("x");
    bool resets = false; // ends with an RST instead of a close
};

struct ScriptedServer::Connection
{
    std::unique_ptr<QTcpSocket> socket;
    int index = 0;          // into m_requests
    bool requestDone = false;
    bool stalled = false;
    bool closed = false;
    std::shared_ptr<Script> script;
    qint64 fillerLeft = 0; // Endless: never runs out
    bool resetting = false;
};

ScriptedServer::ScriptedServer(QObject *parent)
    : QTcpServer(parent)
{
}

ScriptedServer::~ScriptedServer()
{
    for (auto &connection : m_connections) {
        if (connection->socket) {
            connection->socket->disconnect(this);
            connection->socket->abort();
        }
    }
}

bool ScriptedServer::start(quint16 port)
{
    return listen(QHostAddress(QHostAddress::LocalHost), port);
}

bool ScriptedServer::startTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_tls = true;
    m_certificate = certificate;
    m_key = key;
    return start();
}

quint16 ScriptedServer::port() const
{
    return serverPort();
}

QByteArray ScriptedServer::url(const QByteArray &path) const
{
    return (m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + QByteArray::number(port()) + path;
}

void ScriptedServer::answer(const QByteArray &path, const QByteArray &bytes)
{
    m_scripts.insert(path, std::make_shared<Script>(Script{bytes, {}, false, 0}));
}

void ScriptedServer::answerLarge(const QByteArray &path, const QByteArray &header, qint64 bodySize)
{
    m_scripts.insert(path, std::make_shared<Script>(Script{header, {}, false, bodySize}));
}

void ScriptedServer::stall(const QByteArray &path, const QByteArray &before, const QByteArray &after)
{
    m_scripts.insert(path, std::make_shared<Script>(Script{before, after, true, 0}));
}

void ScriptedServer::stream(const QByteArray &path, const QByteArray &before, const QByteArray &pattern,
                            qint64 patternBytes, const QByteArray &after)
{
    Q_ASSERT(!pattern.isEmpty());
    auto script = std::make_shared<Script>(Script{before, after, false, patternBytes});
    script->fillerChunk = fillerOf(pattern);
    m_scripts.insert(path, script);
}

void ScriptedServer::answerThenReset(const QByteArray &path, const QByteArray &bytes)
{
    auto script = std::make_shared<Script>(Script{bytes, {}, false, 0});
    script->resets = true;
    m_scripts.insert(path, script);
}

void ScriptedServer::reset()
{
    for (auto &connection : m_connections) {
        if (!connection->closed && connection->socket)
            resetWhenDelivered(connection.get(), 1000);
    }
}

void ScriptedServer::setOnAccept(OnAccept onAccept)
{
    m_onAccept = onAccept;
}

void ScriptedServer::release()
{
    for (auto &connection : m_connections) {
        if (connection->closed || !connection->socket)
            continue;
        if (connection->stalled) {
            connection->stalled = false;
            connection->socket->write(connection->script->after);
            finish(connection.get());
        } else if (m_onAccept == OnAccept::NeverRead) {
            finish(connection.get());
        }
    }
}

void ScriptedServer::when(Moment moment, std::function<void()> hook)
{
    m_hooks.insert(int(moment), std::move(hook));
}

QList<QByteArray> ScriptedServer::requests() const
{
    return m_requests;
}

bool ScriptedServer::waitForRequests(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_completeRequests < n && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return m_completeRequests >= n;
}

void ScriptedServer::incomingConnection(qintptr socketDescriptor)
{
    auto connection = std::make_unique<Connection>();
    connection->index = m_requests.size();
    m_requests.append(QByteArray());
    if (m_tls) {
        auto *tls = new QSslSocket;
        connection->socket.reset(tls);
        tls->setLocalCertificate(m_certificate);
        tls->setPrivateKey(m_key);
        tls->setPeerVerifyMode(QSslSocket::VerifyNone);
    } else {
        connection->socket = std::make_unique<QTcpSocket>();
    }
    QTcpSocket *socket = connection->socket.get();
    if (m_onAccept == OnAccept::NeverRead)
        socket->setReadBufferSize(1); // then Qt stops reading from the system
    socket->setSocketDescriptor(socketDescriptor);
    Connection *raw = connection.get();
    m_connections.push_back(std::move(connection));
    fire(Moment::Accepted);

    if (m_onAccept == OnAccept::Close) {
        finish(raw);
        return;
    }
    if (m_onAccept == OnAccept::Reset) {
        resetWhenDelivered(raw, 0);
        return;
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readRequest(raw); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] { sendMore(raw); });
    connect(socket, &QTcpSocket::disconnected, this, [raw] { raw->closed = true; });
    if (m_tls)
        static_cast<QSslSocket *>(socket)->startServerEncryption();
}

void ScriptedServer::readRequest(Connection *connection)
{
    QTcpSocket *socket = connection->socket.get();
    if (m_onAccept == OnAccept::NeverRead) {
        if (socket->property("announced").toBool())
            return;
        socket->setProperty("announced", true);
        fire(Moment::FirstData);
        return;
    }
    QByteArray &request = m_requests[connection->index];
    const bool first = request.isEmpty();
    request += socket->readAll();
    if (first && !request.isEmpty())
        fire(Moment::FirstData);
    if (connection->requestDone || !request.contains("\r\n\r\n"))
        return;

    connection->requestDone = true;
    ++m_completeRequests;
    const QList<QByteArray> fields = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray path = fields.size() > 1 ? fields.at(1) : QByteArray();
    std::shared_ptr<Script> script = m_scripts.value(path, m_scripts.value(AnyPath));
    if (!script)
        script = std::make_shared<Script>(Script{"HTTP/1.0 404 Not Found\r\n\r\n", {}, false, 0});
    connection->script = script;
    fire(Moment::Request);
    play(connection, *script);
}

void ScriptedServer::play(Connection *connection, const Script &script)
{
    QTcpSocket *socket = connection->socket.get();
    socket->write(script.before);
    socket->flush();
    if (script.stalls) {
        connection->stalled = true;
        fire(Moment::Stalled);
        return;
    }
    connection->fillerLeft = script.fillerBytes;
    if (connection->fillerLeft != 0)
        return sendMore(connection);
    socket->write(script.after);
    if (script.resets)
        return resetWhenDelivered(connection, 1000);
    finish(connection);
}

void ScriptedServer::sendMore(Connection *connection)
{
    if (connection->fillerLeft == 0 || connection->closed || connection->resetting)
        return;
    QTcpSocket *socket = connection->socket.get();
    const QByteArray &filler = connection->script->fillerChunk;
    // Only what the client has nearly taken is queued: an endless stream
    // costs no more than this.
    while (connection->fillerLeft != 0 && socket->bytesToWrite() < MaxQueued) {
        const qint64 n = connection->fillerLeft == Endless ? filler.size()
                                                           : qMin<qint64>(connection->fillerLeft, filler.size());
        socket->write(filler.constData(), n);
        if (connection->fillerLeft != Endless)
            connection->fillerLeft -= n;
    }
    if (connection->fillerLeft != 0)
        return;
    socket->write(connection->script->after);
    if (connection->script->resets)
        return resetWhenDelivered(connection, 1000);
    finish(connection);
}

// An RST makes the system drop whatever it has not yet sent, so the reset
// waits (polling, up to triesLeft milliseconds) until Qt has handed every
// byte over and the client's system has acknowledged it; data that reached
// the client before an RST stays readable there.
void ScriptedServer::resetWhenDelivered(Connection *connection, int triesLeft)
{
    if (connection->closed)
        return;
    connection->resetting = true;
    QTcpSocket *socket = connection->socket.get();
    const int fd = int(socket->socketDescriptor());
    int unacknowledged = 0;
    if (socket->bytesToWrite() > 0)
        socket->flush();
    if (fd >= 0 && ::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0)
        unacknowledged = 0;
    if (triesLeft > 0 && (socket->bytesToWrite() > 0 || unacknowledged > 0)) {
        QTimer::singleShot(1, this, [this, connection, triesLeft] { resetWhenDelivered(connection, triesLeft - 1); });
        return;
    }
    connection->closed = true;
    if (fd >= 0) {
        const linger hard{1, 0}; // close() then sends an RST and no FIN
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    socket->abort();
    fire(Moment::Closed);
}

void ScriptedServer::finish(Connection *connection)
{
    if (connection->closed)
        return;
    connection->closed = true;
    // Sends what is still queued, then closes (with close_notify under TLS).
    connection->socket->disconnectFromHost();
    fire(Moment::Closed);
}

void ScriptedServer::fire(Moment moment)
{
    const auto hook = m_hooks.constFind(int(moment));
    if (hook != m_hooks.cend())
        QTimer::singleShot(0, this, *hook);
}
