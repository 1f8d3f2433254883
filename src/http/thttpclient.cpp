#include "thttpclient.h"

#include "answerfiles.h"
#include "httpexchange.h"
#include "socketerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>

#include <stdexcept>

THttpClient::THttpClient() = default;

THttpClient::~THttpClient()
{
    abort();
}

void THttpClient::head(const QByteArray &url)
{
    request("HEAD", url);
}

void THttpClient::get(const QByteArray &url)
{
    request("GET", url);
}

void THttpClient::options(const QByteArray &url)
{
    request("OPTIONS", url);
}

void THttpClient::abort() noexcept
{
    if (m_exchange)
        m_exchange->abort();
}

void THttpClient::disconnect()
{
    abort();
}

ExchangeStage THttpClient::stage() const
{
    return m_exchange ? m_exchange->stage() : ExchangeStage::Idle;
}

void THttpClient::request(const char *method, const QByteArray &url)
{
    if (m_exchange)
        throw ESocketError("Already connected");

    // The files stay where the current directory was when the request began,
    // even if a nested handler changes it meanwhile.
    const QDir here = QDir::current();
    AnswerFiles files(here.absoluteFilePath(Header), Header, here.absoluteFilePath(Body), Body);
    HttpExchange exchange(&files);
    HttpExchange::Options options;
    options.timeOutMs = TimeOut;
    options.tls = TlsConfiguration;
    exchange.setOptions(options);
    HttpSession session;
    session.target = {Host, Port, m_tls};
    session.cookie = m_cookie;
    session.cookieHost = m_cookieHost;
    exchange.setSession(session);

    m_exchange = &exchange;
    const auto idle = qScopeGuard([this] { m_exchange = nullptr; });
    exchange.start(method, url);
    // Sleep in the event loop until the socket, the look-up or a nested
    // handler (abort) moves the exchange on; every other event of the
    // application is dispatched meanwhile. This loop, unlike QEventLoop::exec,
    // does not end early when the application has been told to quit.
    while (!exchange.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    files.close();

    Host = exchange.session().target.host;
    Port = exchange.session().target.port;
    m_tls = exchange.session().target.tls;
    m_cookie = exchange.session().cookie;
    m_cookieHost = exchange.session().cookieHost;

    const std::string message = exchange.errorMessage().toStdString();
    switch (exchange.failure()) {
    case HttpExchange::Failure::None:
        return;
    case HttpExchange::Failure::Plain:
        throw std::runtime_error(message);
    case HttpExchange::Failure::Conversion:
        throw EConvertError(message);
    case HttpExchange::Failure::Socket:
        throw ESocketError(message);
    case HttpExchange::Failure::Aborted:
        throw EAbortError(message);
    }
}
