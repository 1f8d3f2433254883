#pragma once

#include "crawl/crawlfound.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CheckScheduler;
struct LinkTarget;

// The sitemaps a crawl reads: given (URLs or local files), named by a
// robots.txt, or listed by a sitemap index (an index listed by an index is
// not followed), at most MaxSitemaps in a run. Each one's URLs are start
// points for the crawl.
class SitemapFeed
{
public:
    // Sitemaps read in one run, at most: an index lists up to 50,000 of them.
    static constexpr int MaxSitemaps = 1000;

    explicit SitemapFeed(CheckScheduler &scheduler);

    // What a sitemap listed.
    struct Listed
    {
        QString where;           // its address, or a local file's path
        QList<CrawlFound> found; // its URLs, normalised
        bool isIndex = false;    // they are sitemaps themselves
        bool followIndex = false; // an index whose sitemaps are read
    };

    // Fetches a sitemap (level 0: given or named by a robots.txt; 1: listed
    // by an index), unless too many were read: its job, or -1.
    int fetch(const LinkTarget &sitemap, int level);
    // For every job the scheduler completes: whether it was a sitemap of
    // the feed's; what it listed when it answered.
    bool jobChecked(int job, std::optional<Listed> *listed);
    // A local sitemap (or index), read now; nothing when it could not be.
    std::optional<Listed> readFile(const QString &path);

    // Sitemaps requested and not answered yet.
    int inFlight() const { return int(m_jobs.size()); }
    // What the summary says: a sitemap unread, more than MaxSitemaps.
    QStringList notes() const { return m_errors; }

private:
    struct Asked
    {
        QString where; // the sitemap's normalised address
        int level = 0;
    };

    // Whether another sitemap may be read, counting it.
    bool count();
    Listed read(const QString &where, QByteArrayView bytes, int level);

    CheckScheduler &m_scheduler;
    QHash<int, Asked> m_jobs;
    int m_count = 0;
    QStringList m_errors;
};
