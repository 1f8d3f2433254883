#include "crawl/robotsstore.h"

#include "schedule/urlcheck.h"
#include "url/defaultport.h"

RobotsStore::RobotsStore(QByteArray productToken)
    : m_productToken(std::move(productToken))
{
}

QByteArray RobotsStore::productTokenOf(QByteArrayView userAgent)
{
    qsizetype end = 0;
    while (end < userAgent.size() && userAgent[end] != '/' && userAgent[end] != ' ' && userAgent[end] != '\t')
        ++end;
    const QByteArray token = userAgent.first(end).toByteArray();
    return token.isEmpty() ? QByteArrayLiteral("korvel-check") : token;
}

QString RobotsStore::originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower() + u':'
           + QString::number(url.port(defaultPort(scheme)));
}

QUrl RobotsStore::robotsUrlOf(const QUrl &url)
{
    QUrl robots;
    robots.setScheme(url.scheme().toLower());
    robots.setHost(url.host());
    robots.setPort(url.port());
    robots.setPath(QStringLiteral("/robots.txt"));
    return robots;
}

RobotsStore::State RobotsStore::state(const QString &origin) const
{
    const auto site = m_sites.constFind(origin);
    return site == m_sites.cend() ? State::Unknown : site->state;
}

void RobotsStore::markAsked(const QString &origin)
{
    m_sites[origin].state = State::Asked;
}

const RobotsTxt &RobotsStore::setAnswer(const QString &origin, const CheckOutcome &outcome)
{
    Site &site = m_sites[origin];
    site.state = State::Known;
    site.rules = RobotsTxt::fromAnswer(outcome.answered ? outcome.status : 0, outcome.body, outcome.failure,
                                       m_productToken);
    return site.rules;
}

QString RobotsStore::refusal(const QUrl &url) const
{
    const auto site = m_sites.constFind(originOf(url));
    if (site == m_sites.cend() || site->state != State::Known)
        return {};
    return site->rules.refusal(url);
}
