#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Which pages the crawl reads: URLs that start, on a path-segment boundary,
// with one of a list of normalised prefixes ("https://h/docs" covers
// "https://h/docs", "https://h/docs/x" and "https://h/docs?x", not
// "https://h/docsx"). Judged on normalised URLs, so host case and default
// ports do not matter.
class CrawlScope
{
public:
    // The default scope of a start URL: its scheme, host and port, and paths
    // under its folder (the path up to its last "/": "/docs/index.html" gives
    // "/docs/", "/docs" gives "/"). An invalid start URL gives an empty scope.
    static CrawlScope fromStartUrl(const QUrl &start);

    // The scope of --scope prefixes; each must be an absolute URL with a host.
    // On a bad one returns nothing and sets *error for the command line.
    static std::optional<CrawlScope> fromPrefixes(const QStringList &prefixes, QString *error);

    // Whether `url` is within the scope.
    bool contains(const QUrl &url) const;

    // The same, for a URL already normalised by normaliseUrl().
    bool containsNormalised(QStringView normalisedUrl) const;

    // The normalised prefixes, for messages.
    QStringList prefixes() const { return m_prefixes; }

private:
    QStringList m_prefixes;
};
