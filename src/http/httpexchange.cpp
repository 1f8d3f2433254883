#include "httpexchange.h"

#include "exchangesink.h"
#include "headerline.h"
#include "rawconnection.h"
#include "requestbytes.h"
#include "urlsplit.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QStringList>
#include <QTcpSocket>

#ifdef Q_OS_UNIX
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

constexpr qsizetype ReadChunk = 64 * 1024;
// What the socket may hold before we read it; the system buffers the rest,
// so a body that arrives faster than the disk takes it does not pile up here.
constexpr qint64 MaxBuffered = 1024 * 1024;

// Where every exchange of a thread reads its socket into. readAvailable()
// hands each chunk on before it returns, so nothing stays here between calls;
// an allocation of this size for every request would make the heap grow and
// shrink with each.
char *readBuffer()
{
    thread_local const std::unique_ptr<char[]> buffer(new char[ReadChunk]);
    return buffer.get();
}

// Connection failures that the user sees as "Connection Failed"; any other
// error of a connection attempt is shown with its number and text.
bool isConnectionFailure(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::HostNotFoundError:
        return true;
    default:
        return false;
    }
}

// A host that holds a line break or NUL could only ever reach the wire by
// corrupting the request, so it never gets as far as a name look-up.
bool isUsableHost(QByteArrayView host)
{
    return !host.isEmpty() && !host.contains('\r') && !host.contains('\n') && !host.contains('\0');
}

#ifdef Q_OS_UNIX
// The socket error Qt reports for a failed connection attempt, so that the
// user's messages stay the same whoever made the attempt. A reset counts as
// a refusal: the server turned the connection away as soon as it stood.
QAbstractSocket::SocketError socketErrorOf(int error)
{
    switch (error) {
    case ECONNREFUSED:
    case ECONNRESET:
    case EINVAL:
        return QAbstractSocket::ConnectionRefusedError;
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EADDRINUSE:
        return QAbstractSocket::NetworkError;
    case EACCES:
    case EPERM:
        return QAbstractSocket::SocketAccessError;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return QAbstractSocket::SocketResourceError;
    case EADDRNOTAVAIL:
        return QAbstractSocket::SocketAddressNotAvailableError;
    case EAFNOSUPPORT:
        return QAbstractSocket::UnsupportedSocketOperationError;
    default:
        return QAbstractSocket::UnknownSocketError;
    }
}
#endif

} // namespace

HttpExchange::HttpExchange(ExchangeSink *sink, QObject *parent)
    : QObject(parent)
    , m_sink(sink)
{
    m_timeOut.setSingleShot(true);
    connect(&m_timeOut, &QTimer::timeout, this, &HttpExchange::onTimeOut);
}

HttpExchange::~HttpExchange()
{
    stopWaiting();
    retireSocket();
    m_retired.clear();
}

void HttpExchange::start(QByteArrayView method, QByteArrayView url)
{
    Q_ASSERT(m_stage == ExchangeStage::Idle);
    m_method = method.toByteArray();
    startLeg(url);
}

void HttpExchange::abort()
{
    if (m_stage == ExchangeStage::Idle || m_stage == ExchangeStage::Finished)
        return;
    fail(Failure::Aborted, abortMessage(m_stage));
}

void HttpExchange::startLeg(QByteArrayView url)
{
    const UrlSplit split = splitUrl(url, m_session.target);
    switch (split.error) {
    case UrlSplit::Error::None:
        break;
    case UrlSplit::Error::EmptyUrl:
        return fail(Failure::Plain, QStringLiteral("Empty URL"));
    case UrlSplit::Error::BadPort:
        return fail(Failure::Conversion, QStringLiteral("'%1' is not a valid integer value")
                                             .arg(QString::fromLatin1(split.badPort)));
    }
    m_session.target = split.target;
    m_path = split.path;
    m_reader = AnswerReader();
    m_addresses.clear();
    m_nextAddress = 0;

    m_stage = ExchangeStage::LookingUp;
    const QByteArray &host = m_session.target.host;
    if (!isUsableHost(host))
        return fail(Failure::Socket, QStringLiteral("Null Remote Address"));
    if (m_options.timeOutMs > 0)
        m_timeOut.start(m_options.timeOutMs);

    // An address written as numbers is used as it stands.
    if (QHostAddress address; address.setAddress(QString::fromLatin1(host))) {
        m_addresses = {address};
        m_stage = ExchangeStage::Connecting;
        return connectNext();
    }
    m_lookupId = QHostInfo::lookupHost(QString::fromUtf8(host), this, &HttpExchange::lookedUp);
}

void HttpExchange::lookedUp(const QHostInfo &info)
{
    m_lookupId = -1;
    if (m_stage != ExchangeStage::LookingUp)
        return;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        return fail(Failure::Socket, QStringLiteral("Null Remote Address"));
    m_addresses = info.addresses();
    m_stage = ExchangeStage::Connecting;
    connectNext();
}

void HttpExchange::connectNext()
{
    const int port = m_session.target.port;
    if (port < 1 || port > 65535) {
        // No such port exists: refuse it here, as the system would refuse to
        // connect to it, instead of letting it wrap around to another port.
        return fail(Failure::Socket, socketErrorMessage(QAbstractSocket::SocketAddressNotAvailableError));
    }
    retireSocket();
    if (m_nextAddress >= m_addresses.size())
        return fail(Failure::Socket, QStringLiteral("Connection Failed"));
    const QHostAddress address = m_addresses.at(m_nextAddress++);
    const auto port16 = quint16(port);

#ifdef Q_OS_UNIX
    // The connection is made here and handed to the socket once it stands.
    // Qt's own attempt, given a connection that the server resets as soon as
    // it accepts it, calls connect() again on the same descriptor, which
    // starts a new connection: it would go on so, a connection every pass,
    // until its own limit of 30 seconds.
    int error = 0;
    m_attemptFd = RawConnection::start(address, port16, &error);
    if (m_attemptFd < 0)
        return attemptFailed(error);
    if (error == 0)
        return attemptSucceeded();
    // A connection to this machine is mostly made before connect() returns:
    // it goes on at once, with no notifier to set up and no pass of the event
    // loop to wait for.
    if (RawConnection::isSettled(m_attemptFd))
        return attemptSettled();
    waitForAttempt();
#else
    createSocket();
    if (m_session.target.tls) {
        // Verify the certificate against the name the user gave, not against
        // the address it resolved to.
        static_cast<QSslSocket *>(m_socket.get())
            ->connectToHostEncrypted(address.toString(), port16, QString::fromUtf8(m_session.target.host));
    } else {
        m_socket->connectToHost(address, port16);
    }
#endif
}

#ifdef Q_OS_UNIX
void HttpExchange::attemptSettled()
{
    const int error = RawConnection::pendingError(m_attemptFd);
    if (error == EINPROGRESS || error == EALREADY) {
        // Not settled after all.
        if (!m_attempt)
            waitForAttempt();
        return;
    }
    if (error != 0)
        return attemptFailed(error);
    attemptSucceeded();
}

void HttpExchange::waitForAttempt()
{
    m_attempt = new QSocketNotifier(m_attemptFd, QSocketNotifier::Write);
    connect(m_attempt, &QSocketNotifier::activated, this, &HttpExchange::attemptSettled);
}

void HttpExchange::attemptFailed(int error)
{
    dropAttempt();
    const QAbstractSocket::SocketError socketError = socketErrorOf(error);
    if (isConnectionFailure(socketError))
        return connectNext(); // the next address, or "Connection Failed"
    fail(Failure::Socket, QStringLiteral("%1:%2").arg(int(socketError)).arg(qt_error_string(error)));
}

void HttpExchange::attemptSucceeded()
{
    const int fd = std::exchange(m_attemptFd, -1);
    dropAttempt();
    createSocket();
    if (!m_socket->setSocketDescriptor(fd)) {
        ::close(fd);
        return fail(Failure::Socket, socketErrorMessage(m_socket->error()));
    }
    if (!m_session.target.tls)
        return onConnected();
    // Verify the certificate against the name the user gave, not against
    // the address it resolved to.
    auto *tls = static_cast<QSslSocket *>(m_socket.get());
    tls->setPeerVerifyName(QString::fromUtf8(m_session.target.host));
    tls->startClientEncryption();
}
#endif

void HttpExchange::dropAttempt()
{
    if (m_attempt) {
        // We may be inside the notifier's own signal: it goes with the
        // exchange.
        m_attempt->setEnabled(false);
        m_attempt->disconnect(this);
        m_retired.emplace_back(std::exchange(m_attempt, nullptr));
    }
#ifdef Q_OS_UNIX
    if (m_attemptFd >= 0)
        ::close(std::exchange(m_attemptFd, -1));
#endif
}

void HttpExchange::createSocket()
{
    if (m_session.target.tls) {
        auto *tls = new QSslSocket;
        m_socket.reset(tls);
        tls->setSslConfiguration(m_options.tls);
        connect(tls, &QSslSocket::encrypted, this, &HttpExchange::onConnected);
        connect(tls, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) { m_sslErrors = errors; });
        connect(tls, &QSslSocket::encryptedBytesWritten, this, &HttpExchange::checkSent);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
        connect(m_socket.get(), &QTcpSocket::connected, this, &HttpExchange::onConnected);
    }
    m_socket->setReadBufferSize(MaxBuffered);
    connect(m_socket.get(), &QTcpSocket::bytesWritten, this, &HttpExchange::checkSent);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &HttpExchange::readAvailable);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, &HttpExchange::onSocketError);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &HttpExchange::onClosed);
}

void HttpExchange::onConnected()
{
    if (m_stage != ExchangeStage::Connecting)
        return;
    m_timeOut.stop();
    m_stage = ExchangeStage::Sending;
    const QByteArray &host = m_session.target.host;
    m_socket->write(requestBytes(m_method, m_path, host, m_session.cookieFor(host), m_options.extraHeaderLines));
    // Hand the request to the system now rather than on the next pass of the
    // event loop; checkSent() runs from the bytesWritten this emits.
    m_socket->flush();
    checkSent();
}

void HttpExchange::checkSent()
{
    if (m_stage != ExchangeStage::Sending || !m_socket)
        return;
    if (m_socket->bytesToWrite() > 0)
        return;
    if (m_session.target.tls && static_cast<QSslSocket *>(m_socket.get())->encryptedBytesToWrite() > 0)
        return;
    startAnswer();
}

void HttpExchange::startAnswer()
{
    m_stage = ExchangeStage::ReadingHeader;
    QString error;
    if (!m_sink->startHeader(&error))
        return fail(Failure::Plain, error);
    readAvailable();
}

void HttpExchange::readAvailable()
{
    if (!m_socket)
        return;
    // An answer that comes before the whole request has gone (a server that
    // refuses a long request early) is read all the same.
    if (m_stage == ExchangeStage::Sending && m_socket->bytesAvailable() > 0)
        return startAnswer();
    if (m_stage != ExchangeStage::ReadingHeader && m_stage != ExchangeStage::ReadingBody)
        return;

    QString error;
    for (;;) {
        char *buffer = readBuffer();
        const qint64 got = m_socket->read(buffer, ReadChunk);
        if (got <= 0)
            return;
        const QByteArrayView chunk(buffer, got);
        if (m_stage == ExchangeStage::ReadingBody) {
            if (!m_sink->writeBody(chunk, &error))
                return fail(Failure::Plain, error);
            continue;
        }
        const AnswerReader::Step step = m_reader.feed(chunk);
        if (!step.header.isEmpty() && !m_sink->writeHeader(step.header, &error))
            return fail(Failure::Plain, error);
        if (!step.headerEnded)
            continue;

        if (isRedirectStatus(m_reader.statusCode()) && m_reader.setCookie()) {
            const QByteArray &cookie = *m_reader.setCookie();
            // A value with a line break or NUL would corrupt every later
            // request; such a cookie is not kept.
            if (!cookie.contains('\r') && !cookie.contains('\0')) {
                m_session.cookie = cookie;
                m_session.cookieHost = m_session.target.host;
            }
        }
        m_stage = ExchangeStage::ReadingBody;
        if (!m_sink->startBody(&error))
            return fail(Failure::Plain, error);
        if (!step.body.isEmpty() && !m_sink->writeBody(step.body, &error))
            return fail(Failure::Plain, error);
    }
}

void HttpExchange::onSocketError(QAbstractSocket::SocketError error)
{
    switch (m_stage) {
    case ExchangeStage::Connecting:
        if (error == QAbstractSocket::SslHandshakeFailedError
            || (m_session.target.tls && error == QAbstractSocket::RemoteHostClosedError)) {
            QStringList reasons;
            for (const QSslError &sslError : std::as_const(m_sslErrors))
                reasons += sslError.errorString();
            if (reasons.isEmpty())
                reasons += m_socket->errorString();
            return fail(Failure::Socket, QStringLiteral("TLS handshake failed: %1").arg(reasons.join(QStringLiteral("; "))));
        }
        if (isConnectionFailure(error))
            return connectNext(); // the next address, or "Connection Failed"
        return fail(Failure::Socket, socketErrorMessage(error));
    case ExchangeStage::Sending:
        if (m_socket->bytesAvailable() > 0) {
            startAnswer();
            return onSocketError(error);
        }
        return fail(Failure::Socket, socketErrorMessage(error));
    case ExchangeStage::ReadingHeader:
    case ExchangeStage::ReadingBody:
        readAvailable();
        if (m_stage == ExchangeStage::Finished)
            return;
        // A reset counts as a close as well: the answer is what arrived.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return answerEnded();
        return fail(Failure::Socket, socketErrorMessage(error));
    default:
        return;
    }
}

void HttpExchange::onClosed()
{
    // Normally preceded by RemoteHostClosedError, which ends the answer; this
    // covers a close that comes without it.
    if (m_stage == ExchangeStage::ReadingHeader || m_stage == ExchangeStage::ReadingBody) {
        readAvailable();
        if (m_stage != ExchangeStage::Finished)
            answerEnded();
    } else if (m_stage == ExchangeStage::Sending || m_stage == ExchangeStage::Connecting) {
        onSocketError(QAbstractSocket::RemoteHostClosedError);
    }
}

void HttpExchange::answerEnded()
{
    QString error;
    if (m_stage == ExchangeStage::ReadingHeader) {
        // The server closed before the header ended: what arrived is the
        // header, the body is empty and nothing is followed.
        const QByteArray rest = m_reader.finishHeader();
        if (!rest.isEmpty() && !m_sink->writeHeader(rest, &error))
            return fail(Failure::Plain, error);
        m_stage = ExchangeStage::ReadingBody;
        if (!m_sink->startBody(&error))
            return fail(Failure::Plain, error);
        return succeed();
    }

    retireSocket();
    const std::optional<QByteArray> &location = m_reader.location();
    if (!isRedirectStatus(m_reader.statusCode()) || !location || m_redirects >= m_options.maxRedirects)
        return succeed();
    ++m_redirects;
    m_method = QByteArrayLiteral("GET");
    startLeg(redirectUrl(*location, m_session.target));
}

void HttpExchange::onTimeOut()
{
    if (m_stage == ExchangeStage::LookingUp)
        fail(Failure::Socket, QStringLiteral("Host Lookup Timed Out"));
    else if (m_stage == ExchangeStage::Connecting)
        fail(Failure::Socket, QStringLiteral("Connection Timed out"));
}

void HttpExchange::fail(Failure failure, const QString &message)
{
    stopWaiting();
    retireSocket();
    m_failure = failure;
    m_error = message;
    m_stage = ExchangeStage::Finished;
    emit finished();
}

void HttpExchange::succeed()
{
    stopWaiting();
    retireSocket();
    m_stage = ExchangeStage::Finished;
    emit finished();
}

void HttpExchange::stopWaiting()
{
    m_timeOut.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
}

void HttpExchange::retireSocket()
{
    dropAttempt();
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort(); // closes the connection now
    m_sslErrors.clear();
    // We may be inside one of the socket's own signals, so it cannot be
    // deleted here; deleteLater() would wait for the outermost event loop,
    // which a long run of nested requests never returns to. It goes with the
    // exchange, which costs no event for every request.
    m_retired.emplace_back(m_socket.release());
}

QString HttpExchange::socketErrorMessage(QAbstractSocket::SocketError error) const
{
    QString text;
    if (m_socket && m_socket->error() == error)
        text = m_socket->errorString();
    else if (error == QAbstractSocket::SocketAddressNotAvailableError)
        text = QStringLiteral("The address is not available");
    else
        text = QStringLiteral("Socket error");
    return QStringLiteral("%1:%2").arg(int(error)).arg(text);
}
