#include "keptexchange.h"

#include "answerheader.h"
#include "connectionpool.h"
#include "exchangesink.h"
#include "headerline.h"
#include "rawconnection.h"
#include "requestbytes.h"
#include "urlsplit.h"

#include <QHostInfo>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

constexpr qsizetype ReadChunk = 64 * 1024;
// What may be read and thrown away to keep a connection whose answer's body
// nobody wants; a longer body costs less as a new connection.
constexpr qint64 MaxDrained = 64 * 1024;
constexpr qsizetype MaxKeptHeader = 256 * 1024;

bool containsToken(QByteArrayView value, QByteArrayView token)
{
    return value.toByteArray().toLower().contains(token);
}


} // namespace

HttpExchange::Options ExchangeSettings::options() const
{
    HttpExchange::Options options;
    options.maxRedirects = 0;
    options.timeOutMs = 0;
    options.extraHeaderLines = extraHeaderLines;
    if (!tls.extraAuthorities.isEmpty())
        options.tls.addCaCertificates(tls.extraAuthorities);
    return options;
}

KeptExchange::KeptExchange(ExchangeSink *sink, ConnectionPool *pool, QObject *parent)
    : QObject(parent)
    , m_sink(sink)
    , m_pool(pool)
{
}

KeptExchange::~KeptExchange()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    dropSocket();
}

const HttpSession &KeptExchange::session() const
{
    return m_fallback ? m_fallback->session() : m_session;
}

ExchangeStage KeptExchange::stage() const
{
    return m_fallback ? m_fallback->stage() : m_stage;
}

const QString &KeptExchange::errorMessage() const
{
    return m_fallback ? m_fallback->errorMessage() : m_error;
}

int KeptExchange::statusCode() const
{
    return m_fallback ? m_fallback->statusCode() : m_reader.statusCode();
}

void KeptExchange::start(QByteArrayView method, QByteArrayView url)
{
    Q_ASSERT(m_stage == ExchangeStage::Idle);
    m_method = method.toByteArray();
    m_url = url.toByteArray();
    if (!m_pool)
        return delegate();
    const UrlSplit split = splitUrl(url, m_session.target);
    const QByteArray &host = split.target.host;
    if (split.error != UrlSplit::Error::None || split.target.tls || split.target.port < 1
        || split.target.port > 65535 || host.isEmpty() || host.contains('\r') || host.contains('\n')
        || host.contains('\0'))
        return delegate();
    m_path = split.path;
    m_place = ConnectionPool::placeOf(QString::fromLatin1(host).toLower(), split.target.port);
    if (std::unique_ptr<QTcpSocket> socket = m_pool->take(m_place)) {
        m_stage = ExchangeStage::Connecting;
        m_session.target = split.target;
        return useSocket(std::move(socket), true);
    }
    m_session.target = split.target;
    startWithPool();
}

void KeptExchange::startWithPool()
{
    const QByteArray &host = m_session.target.host;
    if (QHostAddress address; address.setAddress(QString::fromLatin1(host))) {
        m_stage = ExchangeStage::Connecting;
        return connectTo(address);
    }
    m_stage = ExchangeStage::LookingUp;
    m_lookupId = QHostInfo::lookupHost(QString::fromUtf8(host), this, &KeptExchange::lookedUp);
}

void KeptExchange::lookedUp(const QHostInfo &info)
{
    m_lookupId = -1;
    if (m_stage != ExchangeStage::LookingUp)
        return;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        return delegate(); // which tells the failure in the engine's own words
    m_stage = ExchangeStage::Connecting;
    connectTo(info.addresses().constFirst());
}

void KeptExchange::connectTo(const QHostAddress &address)
{
#ifdef Q_OS_UNIX
    // The connection is made here and handed to a socket once it stands:
    // given a server that resets each connection as soon as it accepts it,
    // Qt's own attempt would start a new connection on every pass.
    int error = 0;
    m_attemptFd = RawConnection::start(address, quint16(m_session.target.port), &error);
    if (m_attemptFd < 0)
        return delegate();
    if (error == 0)
        return attemptSettled();
    m_attempt = new QSocketNotifier(m_attemptFd, QSocketNotifier::Write);
    connect(m_attempt, &QSocketNotifier::activated, this, &KeptExchange::attemptSettled);
#else
    auto socket = std::make_unique<QTcpSocket>();
    QTcpSocket *raw = socket.get();
    m_socket = std::move(socket);
    m_reused = false;
    connect(raw, &QTcpSocket::connected, this, [this] {
        if (m_stage == ExchangeStage::Connecting)
            sendRequest();
    });
    connect(raw, &QTcpSocket::readyRead, this, &KeptExchange::readAvailable);
    connect(raw, &QTcpSocket::errorOccurred, this, &KeptExchange::onSocketError);
    connect(raw, &QTcpSocket::disconnected, this, [this] { onSocketError(QAbstractSocket::RemoteHostClosedError); });
    raw->connectToHost(address, quint16(m_session.target.port));
#endif
}

void KeptExchange::attemptSettled()
{
#ifdef Q_OS_UNIX
    const int error = RawConnection::pendingError(m_attemptFd);
    if (error == EINPROGRESS || error == EALREADY)
        return; // not settled after all
    if (error != 0) {
        dropAttempt();
        return delegate(); // the engine tries again and says why it failed
    }
    auto socket = std::make_unique<QTcpSocket>();
    const int fd = m_attemptFd;
    m_attemptFd = -1;
    dropAttempt();
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        return delegate();
    }
    useSocket(std::move(socket), false);
#endif
}

void KeptExchange::dropAttempt()
{
    if (m_attempt) {
        m_attempt->setEnabled(false);
        m_attempt->disconnect(this);
        // We may be inside its activated().
        m_attempt->deleteLater();
        m_attempt = nullptr;
    }
#ifdef Q_OS_UNIX
    if (m_attemptFd >= 0) {
        ::close(m_attemptFd);
        m_attemptFd = -1;
    }
#endif
}

void KeptExchange::useSocket(std::unique_ptr<QTcpSocket> socket, bool reused)
{
    m_socket = std::move(socket);
    m_reused = reused;
    QTcpSocket *raw = m_socket.get();
    connect(raw, &QTcpSocket::readyRead, this, &KeptExchange::readAvailable);
    connect(raw, &QTcpSocket::errorOccurred, this, &KeptExchange::onSocketError);
    connect(raw, &QTcpSocket::disconnected, this, [this] { onSocketError(QAbstractSocket::RemoteHostClosedError); });
    sendRequest();
}

void KeptExchange::sendRequest()
{
    m_stage = ExchangeStage::Sending;
    m_reader = AnswerReader();
    m_header.clear();
    m_gotBytes = false;
    m_keep = false;
    m_bodyLeft = -1;
    m_stopMessage.clear();
    const QByteArray &host = m_session.target.host;
    m_socket->write(requestBytes(m_method, m_path, host, m_session.cookieFor(host),
                                 "Connection: keep-alive\r\n" + m_settings.extraHeaderLines));
    m_socket->flush();
    QString error;
    if (!m_sink->startHeader(&error))
        return fail(error);
    m_stage = ExchangeStage::ReadingHeader;
    readAvailable();
}

void KeptExchange::readAvailable()
{
    if (!m_socket || (m_stage != ExchangeStage::ReadingHeader && m_stage != ExchangeStage::ReadingBody))
        return;
    QByteArray buffer(ReadChunk, Qt::Uninitialized);
    while (m_socket && (m_stage == ExchangeStage::ReadingHeader || m_stage == ExchangeStage::ReadingBody)) {
        const qint64 got = m_socket->read(buffer.data(), buffer.size());
        if (got <= 0)
            return;
        m_gotBytes = true;
        const QByteArrayView chunk(buffer.constData(), got);
        if (m_stage == ExchangeStage::ReadingBody) {
            bodyBytes(chunk);
            continue;
        }
        const AnswerReader::Step step = m_reader.feed(chunk);
        if (!step.header.isEmpty()) {
            if (m_header.size() < MaxKeptHeader)
                m_header += step.header;
            QString error;
            if (!m_sink->writeHeader(step.header, &error))
                return fail(error);
        }
        if (step.headerEnded)
            headerEnded(step.body);
    }
}

void KeptExchange::headerEnded(QByteArrayView bodyStart)
{
    const int status = m_reader.statusCode();
    if (isRedirectStatus(status) && m_reader.setCookie()) {
        const QByteArray &cookie = *m_reader.setCookie();
        if (!cookie.contains('\r') && !cookie.contains('\0')) {
            m_session.cookie = cookie;
            m_session.cookieHost = m_session.target.host;
        }
    }
    const auto connection = headerField(m_header, "Connection");
    const bool kept = connection && containsToken(*connection, "keep-alive");
    std::optional<qint64> length;
    if (const auto field = headerField(m_header, "Content-Length")) {
        bool ok = false;
        const qint64 value = field->toLongLong(&ok);
        if (ok && value >= 0)
            length = value;
    }
    if (m_method == "HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200))
        length = 0;
    m_keep = kept && length.has_value();
    m_bodyLeft = m_keep ? *length : -1;

    m_stage = ExchangeStage::ReadingBody;
    QString error;
    if (!m_sink->startBody(&error)) {
        // The body is not wanted: the connection is kept if what is left
        // of it is short enough to read and throw away.
        if (!m_keep || m_bodyLeft > MaxDrained) {
            dropSocket();
            return fail(error);
        }
        m_stopMessage = error;
    }
    bodyBytes(bodyStart);
}

void KeptExchange::bodyBytes(QByteArrayView bytes)
{
    if (m_bodyLeft < 0) {
        QString error;
        if (!bytes.isEmpty() && !m_sink->writeBody(bytes, &error))
            return fail(error);
        return;
    }
    if (bytes.size() > m_bodyLeft)
        m_keep = false; // more than the server announced: the connection is not to be trusted
    const QByteArrayView part = bytes.first(std::min<qint64>(bytes.size(), m_bodyLeft));
    m_bodyLeft -= part.size();
    if (m_stopMessage.isEmpty() && !part.isEmpty()) {
        QString error;
        if (!m_sink->writeBody(part, &error)) {
            if (m_bodyLeft > MaxDrained)
                m_keep = false;
            if (!m_keep) {
                dropSocket();
                return fail(error);
            }
            m_stopMessage = error;
        }
    }
    if (m_bodyLeft > 0 && m_keep)
        return;
    if (m_keep)
        keepConnection();
    else
        dropSocket();
    if (!m_stopMessage.isEmpty())
        return fail(m_stopMessage);
    succeed();
}

void KeptExchange::onSocketError(QAbstractSocket::SocketError error)
{
    if (!m_socket)
        return;
    switch (m_stage) {
    case ExchangeStage::Connecting:
        // The engine tries every address and says why it could not connect.
        return delegate();
    case ExchangeStage::Sending:
    case ExchangeStage::ReadingHeader:
    case ExchangeStage::ReadingBody:
        readAvailable();
        if (m_stage == ExchangeStage::Finished || !m_socket)
            return;
        if (m_reused && !m_gotBytes)
            return closedEarly();
        if (error == QAbstractSocket::RemoteHostClosedError || m_stage == ExchangeStage::Sending)
            return answerClosed();
        return fail(QStringLiteral("%1:%2").arg(int(error)).arg(m_socket->errorString()));
    default:
        return;
    }
}

void KeptExchange::closedEarly()
{
    // The server closed the kept connection before this request reached
    // it: once more, on a new connection.
    dropSocket();
    m_reused = false;
    startWithPool();
}

void KeptExchange::answerClosed()
{
    dropSocket();
    QString error;
    if (m_stage == ExchangeStage::ReadingHeader || m_stage == ExchangeStage::Sending) {
        if (m_stage == ExchangeStage::Sending && !m_sink->startHeader(&error))
            return fail(error);
        const QByteArray rest = m_reader.finishHeader();
        if (!rest.isEmpty() && !m_sink->writeHeader(rest, &error))
            return fail(error);
        m_stage = ExchangeStage::ReadingBody;
        if (!m_sink->startBody(&error))
            return fail(error);
        return succeed();
    }
    if (!m_stopMessage.isEmpty())
        return fail(m_stopMessage);
    succeed();
}

void KeptExchange::keepConnection()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_pool->put(m_place, std::move(m_socket));
}

void KeptExchange::delegate()
{
    dropSocket();
    m_fallback = std::make_unique<HttpExchange>(m_sink);
    m_fallback->setOptions(m_settings.options());
    m_fallback->setSession(m_startSession);
    connect(m_fallback.get(), &HttpExchange::finished, this, &KeptExchange::finished);
    m_fallback->start(m_method, m_url);
}

void KeptExchange::abort()
{
    if (m_fallback)
        return m_fallback->abort();
    if (m_stage == ExchangeStage::Idle || m_stage == ExchangeStage::Finished)
        return;
    fail(abortMessage(m_stage));
}

void KeptExchange::fail(const QString &message)
{
    dropSocket();
    m_error = message;
    finish();
}

void KeptExchange::succeed()
{
    finish();
}

void KeptExchange::finish()
{
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    m_stage = ExchangeStage::Finished;
    emit finished();
}

void KeptExchange::dropSocket()
{
    dropAttempt();
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket.release();
    socket->disconnect(this);
    socket->abort();
    // We may be inside one of its signals.
    socket->deleteLater();
}
