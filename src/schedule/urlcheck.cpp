#include "schedule/urlcheck.h"

#include "transport/answerheader.h"
#include "schedule/hostpacer.h"
#include "core/linktarget.h"
#include "harvest/pagetext.h"
#include "check/responsecode.h"
#include "transport/transport.h"
#include "url/defaultport.h"

#include <QDateTime>
#include <QList>
#include <QTimer>

namespace {

// Logins and secret headers go where the user sent them: the same scheme,
// host and port.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort(a.scheme())) == b.port(defaultPort(b.scheme()));
}

// "200" for 200: one shared copy per code, as a run keeps the code of every
// URL it checked.
QByteArray statusCodeText(int status)
{
    static const QList<QByteArray> texts = [] {
        QList<QByteArray> all;
        for (int code = 0; code <= 999; ++code)
            all.append(QByteArray::number(code));
        return all;
    }();
    return texts.at(status);
}

QString hostOf(const QUrl &url)
{
    return url.host().toLower();
}

} // namespace

UrlCheck::UrlCheck(const QUrl &url, const Settings &settings, const HostPolicy &hosts, Transport &transport,
                   HostPacer *pacer, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_hosts(hosts)
    , m_transport(transport)
    , m_pacer(pacer)
    , m_firstUrl(url)
    , m_url(url)
    , m_request(transport)
{
}

UrlCheck::~UrlCheck() = default;

void UrlCheck::start()
{
    startRequest();
}

void UrlCheck::startRequest()
{
    m_outcome.finalUrl = m_url;
    if (m_pacer) {
        const qint64 now = m_pacer->now();
        const qint64 wait = m_pacer->nextStart(hostOf(m_url), now) - now;
        if (wait > 0)
            // A timer of its own only when one is needed: most checks never wait.
            return QTimer::singleShot(int(wait), Qt::PreciseTimer, this, &UrlCheck::sendRequest);
    }
    sendRequest();
}

void UrlCheck::sendRequest()
{
    const QString hostName = hostOf(m_url);
    if (m_pacer)
        m_pacer->book(hostName, m_pacer->now());
    const HostSettings &host = m_hosts.settingsFor(hostName);
    // A HEAD refused on the way is not asked again of the hosts a redirect
    // then leads to, unless one takes nothing else.
    const bool get = m_settings.bodyLimit > 0 || host.methods == Methods::Get
                     || (m_headRefused && host.methods != Methods::Head);
    m_method = get ? QByteArrayLiteral("GET") : QByteArrayLiteral("HEAD");
    CurlRequest::Request request;
    request.method = m_method;
    request.url = m_url;
    request.bodyLimit = m_settings.bodyLimit;
    request.htmlOnly = m_settings.htmlOnly;
    request.timeoutMs = host.timeoutMs;
    request.options = host.request;
    request.secrets = secretsFor(m_url);
    request.login = host.request.loginFor(m_firstUrl, m_url, request.secrets);
    m_httpsAsked = m_httpsAsked || m_url.scheme() == u"https";
    m_request.start(request, [this] { requestFinished(); });
}

RequestOptions::Secrets UrlCheck::secretsFor(const QUrl &url) const
{
    if (sameOrigin(url, m_firstUrl))
        return RequestOptions::Secrets::All;
    // What went encrypted so far is not sent in the clear where a redirect
    // then leads: anyone on the way could read it.
    if (m_httpsAsked && url.scheme() == u"http")
        return RequestOptions::Secrets::None;
    return RequestOptions::Secrets::HostsOwn;
}

void UrlCheck::requestFinished()
{
    m_outcome.answered = m_request.answered();
    if (!m_outcome.answered) {
        m_outcome.status = 0;
        m_outcome.error = m_request.error();
        m_outcome.failure = m_request.failure();
        return finish();
    }
    m_outcome.status = m_request.status();
    const QByteArray &header = m_request.header();
    // The window's reading of the status line fits "HTTP/1.x"; an HTTP/2
    // status line is shorter, and its code is the number itself.
    m_outcome.code = m_outcome.status >= 100 && m_outcome.status <= 999
                         ? statusCodeText(m_outcome.status)
                         : readResponseCode(pageTextFromBytes(header));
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
            if (m_settings.refusal) {
                if (const QString why = m_settings.refusal(next.url); !why.isEmpty()) {
                    m_outcome.refused = true;
                    m_outcome.error = QStringLiteral("redirects to %1, %2").arg(next.text, why);
                    return finish();
                }
            }
            // The addresses seen are kept from the first redirect on: most
            // checks have none.
            if (m_visited.isEmpty())
                m_visited.insert(QString::fromLatin1(m_firstUrl.toEncoded(QUrl::RemoveUserInfo)));
            const QString key = next.key();
            if (m_visited.contains(key)) {
                m_outcome.error = QStringLiteral("redirect loop back to %1").arg(next.text);
                return finish();
            }
            const int maxRedirects = m_hosts.settingsFor(hostOf(m_firstUrl)).maxRedirects;
            if (m_outcome.redirects >= maxRedirects) {
                m_outcome.error = QStringLiteral("more than %1 redirects").arg(maxRedirects);
                return finish();
            }
            const bool permanent = status == 301 || status == 308;
            m_outcome.permanentRedirect = permanent && (m_outcome.redirects == 0 || m_outcome.permanentRedirect);
            ++m_outcome.redirects;
            m_visited.insert(key);
            m_url = next.url;
            return startRequest();
        }
    }
    if ((status == 405 || status == 501) && m_method == "HEAD"
        && m_hosts.settingsFor(hostOf(m_url)).methods == Methods::HeadThenGet) {
        m_headRefused = true;
        return startRequest();
    }
    m_outcome.botChallenge =
        headerField(header, "cf-mitigated").value_or(QByteArray()).compare("challenge", Qt::CaseInsensitive) == 0;
    m_outcome.contentType = headerField(header, "Content-Type").value_or(QByteArray());
    m_outcome.body = m_request.handOverBody(&m_outcome.bodyHold);
    finish();
}

void UrlCheck::finish()
{
    emit finished();
}
