#pragma once

#include "core/batchworkers.h"
#include "core/linkkey.h"
#include "crawl/crawlfrontier.h"
#include "crawl/crawlscope.h"
#include "url/linkresolver.h"
#include "crawl/crawllinks.h"
#include "core/linktarget.h"
#include "crawl/robotsstore.h"
#include "schedule/urlcheck.h"
#include "url/urlfilter.h"

#include <QHash>
#include <QMutex>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CheckScheduler;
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
// page's body is read (tokenised, its links resolved, and judged as far as
// can be done there: outside the scope, leading to a page known already,
// known to the caller) on a worker thread; its links are handed on, on the
// object's own thread, in the order the pages came.
class SiteCrawl : public QObject
{
    Q_OBJECT

public:
    // A link found on a page read (or a URL a sitemap lists), resolved.
    struct Found
    {
        LinkTarget target; // empty where known says what it is and the crawl needs nothing of it
        int line = 0;
        int column = 0;
        bool outsideScope = false; // a web link the crawl will not read
        // With keepAnchors, a web target's text and "#fragment" when it has
        // one (made where the page is read); empty otherwise.
        QString withFragment = {};
        // What Settings::knownAs gave for it where the page was read: the
        // run's number for a link it knew by then, -1 for one it did not.
        int known = -1;
    };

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
        // Which links are one URL of the caller's (keyOf()).
        LinkKey linkKey;
        // The caller's number for a link it knows already, by its key
        // (keyOf()), -1 for one it does not: asked where pages are read, on
        // worker threads, so that the caller's own thread need not look every
        // link up. Thread-safe; a number once given stands for good.
        std::function<int(const QString &key)> knownAs;
    };

    SiteCrawl(Settings settings, CheckScheduler &scheduler, const LinkResolver &resolver, PageAnchors &anchors,
              QObject *parent = nullptr);
    ~SiteCrawl() override;

    // A web target in the form the crawl compares URLs in (see normaliseUrl);
    // other targets, and those that carry a login, as they are.
    static LinkTarget normalised(const LinkTarget &target);
    // A URL normalised already (normaliseUrl's text), parsed; its scheme and
    // host share memory with the last one parsed on this thread.
    static QUrl parseNormalised(const QString &text);

    // A link's key: LinkTarget::key(), and where fragments are told apart,
    // a URL's "#fragment" with it.
    static QString keyOf(const Found &link, const LinkKey &linkKey);

    // Whether an answer is an HTML page: its Content-Type says so, or it
    // says nothing and the body starts like one.
    static bool isHtml(const CheckOutcome &outcome);

    // Starts from these pages (web targets, normalised) and the sitemaps.
    // finished() may come before this returns.
    void start(const QList<LinkTarget> &startPages);

    // For every job the scheduler completes: true when it was the crawl's.
    bool jobChecked(int job);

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
    enum class Role { Page, Robots, Sitemap };
    struct JobInfo
    {
        Role role = Role::Page;
        CrawlFrontier::Page page; // Page
        QString origin;           // Robots
        int level = 0;            // Sitemap: 0 given or named by robots.txt, 1 listed by an index
    };
    // The most pages requested (or waiting for their robots.txt) at once.
    static constexpr int DispatchWindow = 20000;
    struct Candidate
    {
        QUrl url; // CrawlFrontier::urlToKeep()
        QString normalised;
        int depth;
    };

    void addCandidate(const LinkTarget &target, int depth);
    void offer(const QUrl &url, const QString &normalised, int depth);
    void dispatch(const CrawlFrontier::Page &page);
    // The queued pages, as many as the window has room for.
    void dispatchQueued();
    void readPage(const CrawlFrontier::Page &page);
    // Whether another sitemap may be read (MaxSitemaps), counting it.
    bool countSitemap();
    void fetchSitemap(const LinkTarget &sitemap, int level);
    // Reads a local sitemap (or index); sitesAreScope: the sites it lists
    // are added to the scope.
    void readSitemapFile(const QString &path, bool sitesAreScope);
    // A sitemap's URLs, found at `where` (its address, or a local file's
    // path), as start points; an index's sitemaps fetched.
    void readSitemapBody(const QString &where, QByteArrayView bytes, int level, bool sitesAreScope);
    // What is made of a page's body, off the event loop's thread where it can.
    struct PageRead
    {
        QList<Found> found;                // resolved and normalised, outsideScope judged
        std::vector<qsizetype> candidates; // those of found that may be pages not known yet
        std::vector<quint64> anchorHashes; // with keepAnchors
    };
    // A page read for its links (follow) or only for its fragment names.
    struct PageToRead
    {
        CrawlFrontier::Page page;
        QString finalUrl; // normalised
        QUrl self;        // its address after redirects
        QByteArray body;  // let go of once read, with its hold
        ByteBudget::Hold bodyHold;
        bool follow = false;
        // Past the start pages, where its links are followed: the scope,
        // whole by then, that its links are judged by.
        std::optional<CrawlScope> scope;
    };
    // A page on its way through a worker thread.
    struct PageWork
    {
        quint64 turn = 0;
        qsizetype bytes = 0; // its body's size
        PageToRead page;
        PageRead read;
    };
    // What is known of an address a reading thread met lately: only what
    // stays so once it is so.
    struct Judged
    {
        int known = -1;
        bool settled = false;
    };
    // What each thread reading pages keeps from page to page.
    struct Reader
    {
        explicit Reader(const LinkResolver &resolver)
            : links(resolver)
        {
        }
        CrawlLinks links;
        // By the address's text (its key): those met lately, and before
        // them the older ones, dropped a generation at a time.
        QHash<QString, Judged> judged;
        QHash<QString, Judged> judgedBefore;
    };
    static PageRead readBody(const PageToRead &page, CrawlLinks &resolver, bool links, bool anchors);
    // Reads the page on any thread, and judges its links as far as that can
    // be done there (see judge()).
    PageRead readBody(const PageToRead &page);
    // Which links lie outside the scope, which may lead to pages not known
    // yet, and what the caller knows them as; a link the crawl's thread then
    // needs nothing of gives up its target.
    void judge(const PageToRead &page, PageRead &read, Reader &reader) const;

    void pageDone(int job, const JobInfo &info);
    void readsDone();
    void readDone(quint64 turn, PageToRead page, PageRead read);
    void pageRead(const PageToRead &page, PageRead read);
    void robotsDone(int job, const JobInfo &info);
    void sitemapDone(int job, const JobInfo &info);
    void addScope(const QUrl &start);
    void advance();

    Settings m_settings;
    CheckScheduler &m_scheduler;
    const LinkResolver m_resolver; // a copy: worker threads may outlive the caller's
    PageAnchors &m_anchors;
    CrawlFrontier m_frontier;
    RobotsStore m_robots;
    CrawlScope m_scope;
    QStringList m_scopePrefixes;
    bool m_scopeGiven = false;
    QSet<QString> m_startKeys;
    QHash<int, JobInfo> m_jobInfo;       // jobs under way
    QHash<QString, int> m_jobByKey;
    QHash<QString, QString> m_skipped;
    QHash<QString, QList<CrawlFrontier::Page>> m_waiting; // by origin, for its robots.txt
    QList<Candidate> m_candidates;       // pages found in this layer, judged when it ends
    QSet<QString> m_candidateKeys;
    QStringList m_sitemapErrors;
    QStringList m_robotsNotes; // a robots.txt unreachable, by site
    int m_pagesInFlight = 0; // requested or waiting for robots.txt
    int m_sitemapsInFlight = 0;
    int m_sitemapCount = 0;
    int m_pagesRead = 0;
    int m_layersTaken = 0;
    bool m_streaming = false; // pages found are read at once, not layer by layer
    bool m_layerOpen = false; // a layer's pages are queued or under way
    bool m_finished = false;
    qsizetype m_bytesQueued = 0; // the bodies' sizes of the pages with m_readers
    quint64 m_readsTaken = 0;    // pages handed on for reading, each with its turn
    quint64 m_readsGiven = 0;    // the turn whose links come next
    std::map<quint64, std::pair<PageToRead, PageRead>> m_readsWaiting; // read before their turn
    QMutex m_readerLock;
    std::vector<std::unique_ptr<Reader>> m_idleReaders; // one for each thread that has read a page
    // Last: it waits for its workers before the rest goes.
    BatchWorkers<PageWork> m_readers;
};
