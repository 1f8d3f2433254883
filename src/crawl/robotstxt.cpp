#include "crawl/robotstxt.h"

#include "crawl/robotspattern.h"

#include <cmath>

namespace {

// The product token at the start of a User-agent value: "FooBot/1.2" names
// "foobot".
QByteArray leadingToken(QByteArrayView value)
{
    qsizetype end = 0;
    while (end < value.size()) {
        const char c = value[end];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-'))
            break;
        ++end;
    }
    return value.first(end).toByteArray().toLower();
}

std::optional<double> readDelay(QByteArrayView value)
{
    bool ok = false;
    const double seconds = value.toByteArray().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace

RobotsTxt RobotsTxt::parse(QByteArrayView file, QByteArrayView productToken)
{
    RobotsTxt robots;
    if (file.size() > maxBytes) {
        robots.m_truncated = true;
        file = file.first(maxBytes);
        const qsizetype lastBreak = std::max(file.lastIndexOf('\n'), file.lastIndexOf('\r'));
        file = file.first(lastBreak + 1);
    }
    const QByteArray token = productToken.toByteArray().toLower();

    // Rules of groups naming us, and of "*" groups; which is used is only
    // known at the end of the file.
    QList<Rule> ours;
    QList<Rule> anyone;
    bool namedUs = false;
    std::optional<double> ourDelay;
    std::optional<double> anyoneDelay;

    bool groupIsOurs = false;
    bool groupIsAnyone = false;
    bool inGroup = false;          // a User-agent line has been read
    bool lastWasUserAgent = false; // so consecutive ones share one group

    qsizetype lineStart = 0;
    while (lineStart < file.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < file.size() && file[lineEnd] != '\n' && file[lineEnd] != '\r')
            ++lineEnd;
        QByteArrayView line = file.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        const qsizetype hash = line.indexOf('#');
        if (hash >= 0)
            line = line.first(hash);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.first(colon).trimmed().toByteArray().toLower();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();

        if (key == "user-agent") {
            if (!lastWasUserAgent) {
                groupIsOurs = false;
                groupIsAnyone = false;
            }
            inGroup = true;
            lastWasUserAgent = true;
            if (value == "*") {
                groupIsAnyone = true;
            } else if (!token.isEmpty() && leadingToken(value) == token) {
                groupIsOurs = true;
                namedUs = true;
            }
            continue;
        }
        if (key == "sitemap") {
            // Not a group member: it does not end the run of User-agent lines.
            if (!value.isEmpty())
                robots.m_sitemaps.append(QString::fromUtf8(value));
            continue;
        }
        lastWasUserAgent = false;
        if (!inGroup || (!groupIsOurs && !groupIsAnyone))
            continue;
        if (key == "allow" || key == "disallow") {
            // An empty Disallow matches nothing, and an empty Allow adds nothing.
            if (value.isEmpty())
                continue;
            const Rule rule{canonicalRobotsPattern(value), key == "allow"};
            if (groupIsOurs)
                ours.append(rule);
            if (groupIsAnyone)
                anyone.append(rule);
        } else if (key == "crawl-delay") {
            const std::optional<double> delay = readDelay(value);
            if (delay && groupIsOurs && !ourDelay)
                ourDelay = delay;
            if (delay && groupIsAnyone && !anyoneDelay)
                anyoneDelay = delay;
        }
    }
    robots.m_rules = namedUs ? ours : anyone;
    robots.m_crawlDelay = namedUs ? ourDelay : anyoneDelay;
    return robots;
}

RobotsTxt RobotsTxt::fromAnswer(int status, QByteArrayView body, const QString &failure, QByteArrayView productToken)
{
    if (status >= 200 && status <= 299)
        return parse(body, productToken);
    if (status >= 300 && status <= 499)
        return RobotsTxt();
    RobotsTxt robots;
    const QString why = status > 0 ? QString::number(status) : failure.isEmpty() ? QStringLiteral("no answer") : failure;
    robots.m_unreachable = QStringLiteral("robots.txt unreachable: ") + why;
    return robots;
}

bool RobotsTxt::allows(const QUrl &url) const
{
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    return allowsTarget(target);
}

QString RobotsTxt::refusal(const QUrl &url) const
{
    if (allows(url))
        return {};
    return m_unreachable.isEmpty() ? QStringLiteral("disallowed by robots.txt") : m_unreachable;
}

bool RobotsTxt::allowsTarget(QByteArrayView pathAndQuery) const
{
    if (pathAndQuery == "/robots.txt")
        return true;
    if (!m_unreachable.isEmpty())
        return false;
    const QByteArray target = canonicalRobotsTarget(pathAndQuery);
    // The longest matching pattern decides; on a tie, Allow wins.
    qsizetype bestLength = -1;
    bool allowed = true;
    for (const Rule &rule : m_rules) {
        const qsizetype length = rule.pattern.size();
        if (length < bestLength || (length == bestLength && allowed))
            continue;
        if (!robotsPatternMatches(rule.pattern, target))
            continue;
        if (length > bestLength || rule.allow) {
            bestLength = length;
            allowed = rule.allow;
        }
    }
    return allowed;
}
