#pragma once

#include "crawl/robotstxt.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QUrl>

struct CheckOutcome;

// The robots.txt of every site the crawl reads, each asked for once: by
// origin (scheme, host and port), as RFC 9309 scopes the file.
class RobotsStore
{
public:
    enum class State { Unknown, Asked, Known };

    // productToken: the User-Agent's product token ("korvel-check" of
    // "korvel-check/1.2"), whose group of rules applies.
    explicit RobotsStore(QByteArray productToken);

    // The product token of a User-Agent value: its text before the first
    // "/" or blank; "korvel-check" when there is none.
    static QByteArray productTokenOf(QByteArrayView userAgent);

    // "scheme://host:port" of a URL, and the address of its robots.txt.
    static QString originOf(const QUrl &url);
    static QUrl robotsUrlOf(const QUrl &url);

    State state(const QString &origin) const;
    void markAsked(const QString &origin);

    // What the request for the origin's robots.txt came to, read by
    // RobotsTxt::fromAnswer().
    const RobotsTxt &setAnswer(const QString &origin, const CheckOutcome &outcome);

    // Empty when the crawl may read `url`; else why it may not
    // (RobotsTxt::refusal()). A URL of an origin whose robots.txt is not
    // known yet may be read.
    QString refusal(const QUrl &url) const;

private:
    struct Site
    {
        State state = State::Unknown;
        RobotsTxt rules;
    };

    QByteArray m_productToken;
    QHash<QString, Site> m_sites;
};
