#include "urlcheck.h"

#include "answerheader.h"
#include "linktarget.h"
#include "pagetext.h"
#include "responsecode.h"
#include "responsesink.h"

#include <QDateTime>

namespace {

// What the request was doing when its time ran out.
QString timeoutMessage(ExchangeStage stage, int timeoutMs)
{
    QString doing;
    switch (stage) {
    case ExchangeStage::LookingUp: doing = QStringLiteral("looking up the host"); break;
    case ExchangeStage::Connecting: doing = QStringLiteral("connecting"); break;
    case ExchangeStage::ReadingBody: doing = QStringLiteral("reading the page"); break;
    default: doing = QStringLiteral("waiting for the answer"); break;
    }
    return QStringLiteral("timed out after %1 s %2").arg(timeoutMs / 1000.0).arg(doing);
}

} // namespace

UrlCheck::UrlCheck(const QUrl &url, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_url(url)
{
    // The exchange only asks (see ExchangeSettings::options()); redirects are
    // followed here, resolved the way browsers resolve them.
    const bool get = settings.bodyLimit > 0 || settings.methods == Methods::Get;
    m_method = get ? QByteArrayLiteral("GET") : QByteArrayLiteral("HEAD");
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UrlCheck::timedOut);
}

UrlCheck::~UrlCheck() = default;

void UrlCheck::start()
{
    m_visited.insert(QString::fromLatin1(m_url.toEncoded()));
    startRequest();
}

void UrlCheck::startRequest()
{
    if (m_exchange) {
        // We may be inside its finished(): it goes once the event loop is back.
        m_exchange->deleteLater();
    }
    m_sink = std::make_unique<ResponseSink>(m_settings.bodyLimit);
    m_exchange = new KeptExchange(m_sink.get(), m_settings.pool, this);
    m_exchange->setSettings(m_settings.exchange);
    m_exchange->setSession(m_session);
    connect(m_exchange, &KeptExchange::finished, this, &UrlCheck::requestFinished);
    m_timeoutMessage.clear();
    m_timer.start(m_settings.timeoutMs);
    m_outcome.finalUrl = m_url;
    m_exchange->start(m_method, m_url.toEncoded(QUrl::RemoveFragment | QUrl::RemoveUserInfo));
}

void UrlCheck::timedOut()
{
    if (!m_exchange || m_exchange->isFinished())
        return;
    m_timeoutMessage = timeoutMessage(m_exchange->stage(), m_settings.timeoutMs);
    m_exchange->abort(); // finishes it at once
}

void UrlCheck::requestFinished()
{
    m_timer.stop();
    m_session = m_exchange->session();
    // A header that arrived whole is the answer, also when the body of a
    // page then broke off: its links so far are scanned.
    m_outcome.answered = m_sink->headerEnded();
    m_outcome.status = m_exchange->statusCode();
    if (!m_outcome.answered) {
        m_outcome.answered = false;
        m_outcome.status = 0;
        m_outcome.error = m_timeoutMessage.isEmpty() ? m_exchange->errorMessage() : m_timeoutMessage;
        return finish();
    }
    const QByteArray &header = m_sink->header();
    if (header.isEmpty()) {
        m_outcome.answered = false;
        m_outcome.error = QStringLiteral("the server closed the connection without answering");
        return finish();
    }
    m_outcome.code = readResponseCode(pageTextFromBytes(header));
    m_outcome.retryAfterMs.reset();
    if (const auto retryAfter = headerField(header, "Retry-After"))
        m_outcome.retryAfterMs = retryAfterMs(*retryAfter, QDateTime::currentDateTimeUtc());

    const int status = m_outcome.status;
    if (isFollowedRedirect(status)) {
        if (const auto location = headerField(header, "Location")) {
            const LinkTarget next = targetFromLink(*location, m_url);
            if (next.kind != LinkTarget::Kind::Http) {
                m_outcome.error = QStringLiteral("redirect to %1 cannot be followed").arg(next.text);
                return finish();
            }
            const QString key = next.key();
            if (m_visited.contains(key)) {
                m_outcome.error = QStringLiteral("redirect loop back to %1").arg(next.text);
                return finish();
            }
            if (m_outcome.redirects >= m_settings.maxRedirects) {
                m_outcome.error = QStringLiteral("more than %1 redirects").arg(m_settings.maxRedirects);
                return finish();
            }
            ++m_outcome.redirects;
            m_visited.insert(key);
            m_url = next.url;
            return startRequest();
        }
    }
    if ((status == 405 || status == 501) && m_method == "HEAD" && m_settings.methods == Methods::HeadThenGet) {
        m_method = QByteArrayLiteral("GET");
        return startRequest();
    }
    m_outcome.body = m_sink->body();
    finish();
}

void UrlCheck::finish()
{
    emit finished();
}
