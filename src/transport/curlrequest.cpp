#include "transport/curlrequest.h"

#include "transport/answerheader.h"
#include "transport/transport.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

bool isTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return true;
    default:
        return false;
    }
}

curl_off_t timeInfo(CURL *easy, CURLINFO info)
{
    curl_off_t value = 0;
    curl_easy_getinfo(easy, info, &value);
    return value;
}

} // namespace

CurlRequest::CurlRequest(Transport &transport)
    : m_transport(transport)
{
}

CurlRequest::~CurlRequest()
{
    releaseHandle();
}

void CurlRequest::releaseHandle()
{
    if (!m_easy)
        return;
    if (m_running) {
        m_transport.multi().remove(m_easy);
        transferOver();
    }
    // It keeps the options of its profile for the next request (which sets
    // its own anew), and no pointer into this one that libcurl could write
    // through.
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, nullptr);
    m_transport.giveBack({m_easy, m_profile});
    m_easy = nullptr;
}

void CurlRequest::transferOver()
{
    m_running = false;
    m_bodyHold = ByteBudget::hold(m_transport.multi().budget(), m_body.size());
}

QByteArray CurlRequest::handOverBody(ByteBudget::Hold *hold)
{
    *hold = std::exchange(m_bodyHold, {});
    return std::exchange(m_body, QByteArray());
}

void CurlRequest::start(const Request &request, std::function<void()> done)
{
    if (m_running) {
        m_transport.multi().remove(m_easy);
        transferOver();
    }
    if (!m_easy) {
        const Transport::Handle handle = m_transport.takeHandle();
        m_easy = handle.easy;
        m_profile = handle.profile;
    }
    m_request = request;
    m_done = std::move(done);
    m_header.clear();
    m_body.clear();
    m_bodyHold.reset();
    m_drained = 0;
    m_status = 0;
    m_headerStarted = m_headerEnded = m_bodyCut = m_stopped = false;
    m_typeWanted = -1;
    m_stopReason.clear();
    m_error.clear();
    m_failure.clear();
    m_errorText[0] = 0;

    CURL *easy = m_easy;
    const bool tls = request.url.scheme() == u"https";
    // A handle last set for the same profile needs only the request's own
    // options: nearly every request of a run is of the one profile of its
    // host. A login in the URL is the request's own: its handle is reset
    // before and after, so that nothing of it stays.
    const Transport::Profile profile = request.url.userInfo().isEmpty()
        ? Transport::profileOf(request.options, request.login, request.secrets, tls)
        : Transport::Profile();
    if (!profile.known() || profile != m_profile) {
        curl_easy_reset(easy);
        m_transport.applyTo(easy, request.options, request.login, request.secrets, tls);
    }
    m_profile = profile;
    const QByteArray url = request.url.toEncoded(QUrl::RemoveFragment);
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    if (request.method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlRequest::headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlRequest::bodyCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    m_running = true;
    m_transport.multi().add(easy, [this](CURLcode result) {
        transferOver();
        finished(result);
    });
}

size_t CurlRequest::headerCallback(char *data, size_t size, size_t count, void *self)
{
    return static_cast<CurlRequest *>(self)->takeHeader(QByteArrayView(data, qsizetype(size * count)));
}

size_t CurlRequest::bodyCallback(char *data, size_t size, size_t count, void *self)
{
    return static_cast<CurlRequest *>(self)->takeBody(QByteArrayView(data, qsizetype(size * count)));
}

size_t CurlRequest::takeHeader(QByteArrayView line)
{
    m_headerStarted = true;
    if (line.startsWith("HTTP/")) {
        // A new answer begins: the one before was an interim 1xx.
        m_header.clear();
        m_headerEnded = false;
    }
    if (m_header.size() + line.size() > MaxHeader) {
        m_stopReason = QStringLiteral("answer header longer than %1 bytes").arg(MaxHeader);
        return 0;
    }
    m_header += line;
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 || status == 0) {
            m_headerEnded = true;
            m_status = int(status);
        }
    }
    return line.size();
}

size_t CurlRequest::takeBody(QByteArrayView bytes)
{
    if (m_request.bodyLimit <= 0 || !bodyWanted()) {
        m_drained += bytes.size();
        if (m_drained > MaxDrained) {
            m_stopped = true;
            return 0;
        }
        return bytes.size();
    }
    const qsizetype room = m_request.bodyLimit - m_body.size();
    const qsizetype kept = std::min(bytes.size(), room);
    // The same bytes come again once it is unpaused.
    if (kept > 0 && !m_transport.multi().gate().admit(m_easy, m_request.bodyLimit, kept))
        return CURL_WRITEFUNC_PAUSE;
    if (bytes.size() > room) {
        // Enough of the page: its links so far are kept, the rest is not read.
        m_body += bytes.first(room);
        m_bodyCut = true;
        m_stopped = true;
        return 0;
    }
    m_body += bytes;
    return bytes.size();
}

bool CurlRequest::bodyWanted()
{
    if (!m_request.htmlOnly)
        return true;
    if (m_typeWanted < 0) {
        const std::optional<QByteArray> type = headerField(m_header, "Content-Type");
        m_typeWanted = !type || type->toLower().contains("html") ? 1 : 0;
    }
    return m_typeWanted == 1;
}

QString CurlRequest::failureText(CURLcode result) const
{
    QString text = QString::fromUtf8(m_errorText[0] ? m_errorText : curl_easy_strerror(result));
    // The same failure reads the same in every run.
    static const QRegularExpression elapsed(QStringLiteral(" after [0-9]+ ms"));
    text.remove(elapsed);
    long systemError = 0;
    curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &systemError);
    if (result == CURLE_COULDNT_CONNECT && systemError != 0)
        text.replace(QStringLiteral("Couldn't connect to server"), QString::fromLocal8Bit(std::strerror(int(systemError))));
    return text;
}

QString CurlRequest::failureName(CURLcode result) const
{
    long systemError = 0;
    curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &systemError);
    switch (result) {
    case CURLE_COULDNT_CONNECT:
        return systemError == ECONNREFUSED ? QStringLiteral("connection refused") : QStringLiteral("could not connect");
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return systemError == ECONNRESET ? QStringLiteral("connection reset") : QStringLiteral("connection broken");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("closed without answering");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("timeout");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("could not resolve host");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("could not resolve proxy");
    default:
        break;
    }
    if (isTlsFailure(result))
        return QStringLiteral("TLS handshake failed");
    // curl's own words for the code: short, and the same in every run.
    QString name = QString::fromUtf8(curl_easy_strerror(result));
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return name;
}

QString CurlRequest::stage() const
{
    if (m_headerEnded)
        return QStringLiteral("reading the page");
    if (m_headerStarted)
        return QStringLiteral("waiting for the answer");
    const bool tls = m_request.url.scheme() == u"https";
    if (timeInfo(m_easy, tls ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T) > 0)
        return QStringLiteral("waiting for the answer");
    // An address needs no look-up: IPv6 has colons, IPv4 only digits and dots.
    const QString host = m_request.url.host();
    const bool literal = host.contains(u':')
                         || std::all_of(host.cbegin(), host.cend(), [](QChar c) { return c.isDigit() || c == u'.'; });
    if (literal || timeInfo(m_easy, CURLINFO_NAMELOOKUP_TIME_T) > 0)
        return QStringLiteral("connecting");
    return QStringLiteral("looking up the host");
}

void CurlRequest::finished(CURLcode result)
{
    if (m_headerEnded && m_status == 0) {
        long status = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        m_status = int(status);
    }
    // A header that arrived whole is the answer, also when the body of a page
    // then broke off or ran out of time: its links so far are read.
    if (result != CURLE_OK && !m_headerEnded) {
        if (!m_stopReason.isEmpty())
            m_error = m_stopReason;
        else if (result == CURLE_OPERATION_TIMEDOUT)
            m_error = QStringLiteral("timed out after %1 s %2").arg(m_request.timeoutMs / 1000.0).arg(stage());
        else if (isTlsFailure(result))
            m_error = QStringLiteral("TLS handshake failed: ") + failureText(result);
        else
            m_error = failureText(result);
        m_failure = m_stopReason.isEmpty() ? failureName(result) : m_stopReason;
    }
    if (result == CURLE_OK && !m_headerEnded) {
        // A transfer that ended without a header of its own.
        m_error = QStringLiteral("the server closed the connection without answering");
        m_failure = QStringLiteral("closed without answering");
    }
    // The handle goes back as soon as its transfer is over: the next check
    // takes it at once, whenever this one is dropped.
    releaseHandle();
    // The caller may start the next request or drop this one: nothing of
    // ours is touched after this.
    std::function<void()> done = std::move(m_done);
    done();
}
