#pragma once

#include "core/linkkey.h"
#include "core/linktarget.h"
#include "crawl/crawlfound.h"
#include "crawl/crawlfrontier.h"
#include "crawl/crawlscope.h"
#include "crawl/pagereaders.h"
#include "crawl/robotsgate.h"
#include "crawl/sitemapfeed.h"
#include "url/urlfilter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class CheckScheduler;
class LinkResolver;
class PageAnchors;

// Reads a site from its start pages: every HTML page within the scope is
// fetched once with GET (that request is also its URL's check) and its links
// handed on; the pages they lead to are read in turn within the depth and
// page limits: the start pages first (their addresses after redirects make
// the scope), then layer by layer under a depth limit, so that each page has
// its least depth, or else each page as soon as it is found, so that no slow
// page holds up the others. Before the first page of a site, its robots.txt
// is asked for once; a page it keeps out is not requested (a start page
// it keeps out is not read, and left to the caller to check). Sitemaps
// (given as URLs or local files, or named by a robots.txt) add their URLs
// as start points. Links that are not read are for the caller to check. A
// page's body is read on worker threads (PageReaders); its links are handed
// on, on the object's own thread, in the order the pages came. The frontier
// keeps the pages to read, the robots gate says which may be, the sitemap
// feed adds start points.
class SiteCrawl : public QObject
{
    Q_OBJECT

public:
    // A link found on a page read (or a URL a sitemap lists), resolved.
    using Found = CrawlFound;

    struct Settings
    {
        bool recurse = false;       // false: only sitemaps are read
        QStringList scopes;         // --scope prefixes; empty: each start page's folder
        UrlFilter filter;           // a page it skips is not read
        CrawlFrontier::Limits limits;
        bool robots = true;
        QByteArray productToken = "korvel-check";
        QStringList sitemaps;       // --sitemap URLs
        QStringList sitemapFiles;   // --sitemap local files: the paths given (or a file: URL's)
        bool keepAnchors = false;   // the fragment names of every page read go to the anchors
        qsizetype pageLimit = 32 * 1024 * 1024;
        // Which links are one URL of the caller's (CrawlFound::keyIn()).
        LinkKey linkKey;
        // The caller's number for a link it knows already, by its key, -1
        // for one it does not: asked where pages are read, on worker
        // threads, so that the caller's own thread need not look every link
        // up. Thread-safe; a number once given stands for good.
        std::function<int(const QString &key)> knownAs;
    };

    SiteCrawl(Settings settings, CheckScheduler &scheduler, const LinkResolver &resolver, PageAnchors &anchors,
              QObject *parent = nullptr);
    ~SiteCrawl() override;

    // Starts from these pages (web targets, normalised) and the sitemaps.
    // finished() may come before this returns.
    void start(const QList<LinkTarget> &startPages);

    // For every job the scheduler completes: true when it was the crawl's.
    bool jobChecked(int job);

    // The run is being stopped: no page, robots.txt or sitemap is asked for
    // from now on, and the pages found are left unread. What was asked for
    // may still end, and a page that does is read.
    void stop();
    // After stop(), once the scheduler has dropped the requests under way:
    // none of the crawl's will end, and finished() comes as soon as the
    // pages with the readers are handed back (before this returns when none is).
    void dropRequests();

    // Every URL the crawl requested (pages read and sitemaps), by key
    // (LinkTarget::key()): those jobs are the URLs' checks.
    const QHash<QString, int> &jobs() const { return m_jobByKey; }
    // Why the crawl left a page unrequested (robots.txt); empty when it did not.
    QString skipReason(const QString &key) const { return m_skipped.value(key); }
    int pagesRead() const { return m_pagesRead; }
    // What the summary says of the crawl: a limit reached, a sitemap unread.
    QStringList notes() const;

signals:
    // The links of a page read (where: its address after redirects), or the
    // URLs of a sitemap (where: the sitemap's address).
    void linksFound(const QString &where, const QList<SiteCrawl::Found> &links);
    void finished();

private:
    // The most pages requested (or waiting for their robots.txt) at once.
    static constexpr int DispatchWindow = 20000;
    struct Candidate
    {
        QUrl url; // CrawlFrontier::urlToKeep()
        QString normalised;
        int depth;
    };

    // Pages requested, waiting for their robots.txt, or being read.
    int pagesInFlight() const { return m_pagesRequested + m_robots.held() + int(m_readers.reading()); }
    void addCandidate(const LinkTarget &target, int depth);
    void offer(const QUrl &url, const QString &normalised, int depth);
    void dispatch(const CrawlFrontier::Page &page);
    // The queued pages, as many as the window has room for.
    void dispatchQueued();
    void readPage(const CrawlFrontier::Page &page);
    void fetchSitemap(const LinkTarget &sitemap, int level);
    // A sitemap's URLs, as start points; an index's sitemaps fetched.
    // sitesAreScope: the sites it lists are added to the scope.
    void takeSitemap(const SitemapFeed::Listed &listed, bool sitesAreScope);
    void pageDone(int job, const CrawlFrontier::Page &page);
    void pageRead(const PageReaders::Page &page, PageReaders::Read read);
    void robotsAnswered(const RobotsGate::Answered &answered);
    void addScope(const QUrl &start);
    void advance();

    Settings m_settings;
    CheckScheduler &m_scheduler;
    PageAnchors &m_anchors;
    CrawlFrontier m_frontier;
    RobotsGate m_robots;
    SitemapFeed m_sitemaps;
    CrawlScope m_scope;
    QStringList m_scopePrefixes;
    bool m_scopeGiven = false;
    QSet<QString> m_startKeys;
    QHash<int, CrawlFrontier::Page> m_pageJobs; // pages requested
    QHash<QString, int> m_jobByKey;
    QHash<QString, QString> m_skipped;
    QList<Candidate> m_candidates;       // pages found in this layer, judged when it ends
    QSet<QString> m_candidateKeys;
    int m_pagesRequested = 0;
    int m_pagesRead = 0;
    int m_layersTaken = 0;
    bool m_streaming = false; // pages found are read at once, not layer by layer
    bool m_layerOpen = false; // a layer's pages are queued or under way
    bool m_finished = false;
    bool m_stopped = false;         // stop(): nothing more is asked for
    bool m_requestsDropped = false; // dropRequests(): only the readers are waited for
    // Last: its workers end before the rest goes.
    PageReaders m_readers;
};
