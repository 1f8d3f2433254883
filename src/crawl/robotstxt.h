#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

// A host's robots.txt as it applies to one crawler (RFC 9309): the rules of
// the groups naming the crawler's product token, else those of the "*"
// groups, else none; plus the file's Sitemap lines and the chosen groups'
// Crawl-delay.
class RobotsTxt
{
public:
    // The most of a file that is read; RFC 9309 section 2.5 lets a crawler
    // stop at 500 KiB. A file cut there loses its last, partial line too:
    // fetch a byte more than this, so that a longer file is seen to be cut.
    static constexpr qsizetype maxBytes = 500 * 1024;

    // Reads the file for the crawler whose product token is `productToken`
    // (matched case-insensitively against each User-agent line's leading
    // token). Never fails: lines it cannot read are ignored.
    static RobotsTxt parse(QByteArrayView file, QByteArrayView productToken = "korvel-check");

    // The rules from what GET /robots.txt came to (RFC 9309 section 2.3.1),
    // redirects followed: 2xx reads the body. 4xx means the file is
    // "unavailable" (2.3.1.3): no rules, every page may be read; that holds
    // for 429 too, which the RFC does not set apart from the other 4xx. 3xx,
    // redirects that ended unresolved (too many, a loop, one that cannot be
    // followed), is as unavailable (2.3.1.2). A 5xx, any other status, or no
    // answer at all (status 0; failure says why in a few words, such as
    // "connection refused" or "timeout") makes it "unreachable" (2.3.1.4):
    // every page is kept out.
    static RobotsTxt fromAnswer(int status, QByteArrayView body, const QString &failure = {},
                                QByteArrayView productToken = "korvel-check");

    // Whether the crawler may fetch `url` (its path and query are matched;
    // /robots.txt itself is always allowed).
    bool allows(const QUrl &url) const;

    // The same for an encoded path and query, such as "/a/b?c=d".
    bool allowsTarget(QByteArrayView pathAndQuery) const;

    // Empty when the crawler may fetch `url`; else why not, for a report:
    // "disallowed by robots.txt", or the unreachable() text.
    QString refusal(const QUrl &url) const;

    // Why the file could not be had, which keeps every page out
    // ("robots.txt unreachable: 503", "robots.txt unreachable: connection
    // reset"); empty when the file's rules (or none) decide.
    const QString &unreachable() const { return m_unreachable; }

    // The chosen groups' Crawl-delay in seconds, when one is given and valid.
    std::optional<double> crawlDelay() const { return m_crawlDelay; }

    // The Sitemap lines' values as written, in file order.
    QStringList sitemaps() const { return m_sitemaps; }

    // Whether the file was longer than maxBytes and read only in part.
    bool truncated() const { return m_truncated; }

private:
    struct Rule
    {
        QByteArray pattern; // canonical, see canonicalRobotsPattern()
        bool allow;
    };

    QList<Rule> m_rules;
    QString m_unreachable; // set: every page is disallowed
    bool m_truncated = false;
    std::optional<double> m_crawlDelay;
    QStringList m_sitemaps;
};
