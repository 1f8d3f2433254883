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
    // stop at 500 KiB. A file cut there loses its last, partial line too.
    static constexpr qsizetype maxBytes = 500 * 1024;

    // Reads the file for the crawler whose product token is `productToken`
    // (matched case-insensitively against each User-agent line's leading
    // token). Never fails: lines it cannot read are ignored.
    static RobotsTxt parse(QByteArrayView file, QByteArrayView productToken = "korvel-check");

    // The rules from the answer to GET /robots.txt (RFC 9309 section 2.3.1):
    // 2xx reads the body; 4xx, or redirects still unresolved (3xx), allow
    // everything; 5xx, or no answer at all (status 0), disallow everything.
    static RobotsTxt fromAnswer(int status, QByteArrayView body,
                                QByteArrayView productToken = "korvel-check");

    static RobotsTxt allowingAll();
    static RobotsTxt disallowingAll();

    // Whether the crawler may fetch `url` (its path and query are matched;
    // /robots.txt itself is always allowed).
    bool allows(const QUrl &url) const;

    // The same for an encoded path and query, such as "/a/b?c=d".
    bool allowsTarget(QByteArrayView pathAndQuery) const;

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
    bool m_disallowAll = false;
    bool m_truncated = false;
    std::optional<double> m_crawlDelay;
    QStringList m_sitemaps;
};
