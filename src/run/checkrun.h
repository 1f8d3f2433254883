#pragma once

#include "core/acceptcodes.h"
#include "core/linkkey.h"
#include "run/runoptions.h"
#include "core/checkresult.h"
#include "results/donechecks.h"
#include "inputs/inputcollector.h"
#include "url/linkresolver.h"
#include "core/linktarget.h"
#include "results/localfiles.h"
#include "results/pageanchors.h"
#include "crawl/sitecrawl.h"
#include "inputs/targetindex.h"
#include "url/urlfilter.h"
#include "results/resultcache.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class CheckScheduler;
class LineBuffer;

// One run of korvel-check: reads the inputs (local documents on all cores),
// fetches the web pages whose links are wanted, checks every distinct URL
// once and reports each in input order (where it first appeared), with every
// place it was found, as soon as it and all before it are done. With --dump it
// lists the links instead and checks none. JSON Lines get each result as soon
// as it is known instead. --cache reuses fine verdicts of earlier runs and
// keeps this run's; --shard leaves out the URLs of other machines' hosts.
class CheckRun : public QObject
{
    Q_OBJECT

public:
    // The most of a web page that is read for its links.
    static constexpr qsizetype PageBodyLimit = 32 * 1024 * 1024;
    // The most of a local document that is read for its links.
    static constexpr qint64 DocumentLimit = 64 * 1024 * 1024;

    explicit CheckRun(const RunOptions &options, QObject *parent = nullptr);
    ~CheckRun() override;

    // Reads what needs no network: URL files, standard input and local
    // documents. False, with the user's message, when one cannot be read or
    // an argument names nothing.
    bool prepare(QString *error);

    // What the user is told but does not stop the run (a glob that matches
    // nothing, a document only partly read); known after prepare().
    const QStringList &warnings() const { return m_warnings; }

    // Fetches the web pages, then checks everything. resultReady() comes for
    // every URL in input order, then finished() once.
    void start();

    // For a progress display: URLs known so far, reported, broken.
    int knownCount() const;
    int reportedCount() const { return m_published; }
    int brokenCount() const { return m_broken; }
    double elapsedSeconds() const { return m_clock.elapsed() / 1000.0; }
    // Why the cookie jar could not be written at the end; empty when it was.
    const QString &cookieJarError() const { return m_cookieJarError; }
    // Why the --cache file could not be written at the end; empty when it was.
    const QString &cacheError() const { return m_cacheError; }

    // For the summary of a crawl: whether this run crawls (--recurse or
    // --sitemap), the web pages read for their links, the HTTP requests
    // made, and what the crawl has to say (a limit reached).
    bool crawls() const { return m_crawl != nullptr; }
    int pagesRead() const;
    qint64 requestCount() const;
    QStringList crawlNotes() const;

signals:
    void resultReady(const CheckResult &result);
    // --dump: one link where it was found (every place, in input order).
    void linkListed(const QString &url, const LinkSource &source);
    void finished();

private:
    // One link where it was found; target indexes m_targets.
    // Where it was found: the segment's source name at this line and column
    // (see sourceOf()); a site has millions.
    struct Item
    {
        int target;
        int line = 0;
        int column = 0;
    };
    // The URLs one input gave, in order. A web page's links arrive once the
    // page has been fetched; a local document's once it has been read.
    struct Segment
    {
        QList<Item> items;
        bool webPage = false; // items[0] is the page; its links follow
        int pageJob = -1;
        QString pageName; // how its links' source is shown
        QString sourceName; // where its items were found (a web page's own item: "argument")
        CollectedInput document; // a local document still to be read
        bool unreadDocument = false;
    };
    static LinkSource sourceOf(const Segment &segment, qsizetype item);
    // A page the crawl read, after every segment in input order: where its
    // links were found (its address), and the first of them in m_crawlItems;
    // they end where the next page's start. A site has millions of pages, a
    // few links each: one list holds all their links.
    struct CrawlPage
    {
        QString name;
        qsizetype firstItem = 0;
    };
    // Calls visit(item, source) for every link in input order, source a
    // callable that gives its LinkSource; each segment's and crawled page's
    // links are let go once visited.
    template <typename Visit>
    void visitItems(Visit visit);
    struct Entry
    {
        int target;
        int job = -1;            // a web URL's check, once the entries are built; -1 for none
        LinkSource first;        // where it was found first
        QList<LinkSource> more;  // the other places, where the report lists them
        bool done = false;
        int position = -1; // CheckResult::index
    };

    // The URL's index in m_targets, added when new. Its key: the URL, with
    // its fragment where fragments are checked.
    int addTarget(const LinkTarget &target);
    int addTarget(const LinkTarget &target, const QString &key);
    QString entryKey(const LinkTarget &target) const;
    // A new target as it is kept: one with its own fragment shares its
    // address's memory with the others of that address. Returns its
    // address's id; -1 for a target that is no URL. Thread-safe.
    int shareAddress(LinkTarget &target, const QString &key);
    // A target's URL: a web URL the crawl found is kept unparsed.
    static QUrl urlOf(const LinkTarget &target);
    bool hasOwnFragment(const LinkTarget &target) const;
    void addLines(const LineBuffer &lines, const QString &sourceName, Segment &segment);
    // Standard input's URL lines, read as a URL file's are (LineBuffer's
    // bound and line rules).
    bool readStandardInput(LineBuffer &lines, QString *error);
    bool readCookieJar(QString *error);
    void writeCookieJar();
    bool readDocuments(QString *error);
    // What a local address reaches, worked out once for all the links to it
    // (a site links to each page with many fragments).
    struct FileAnswer
    {
        bool looked = false;
        QString skipped;          // why it is not looked at (--exclude); empty when it is
        QString file;             // LocalFiles::find(); empty: none
        bool listed = false;      // among the files read for their fragment names
        const std::vector<std::string> *names = nullptr; // LocalFiles::anchorNames()
    };
    FileAnswer &fileAnswerOf(int target);
    CheckResult resultOfFile(const LinkTarget &target, const FileAnswer &answer) const;
    // Whether an entry's result needs nothing but local work (and no
    // request): those are worked out on all cores.
    bool settlesLocally(const LinkTarget &target) const;
    // The result of an entry whose check is done; settled() reports it.
    CheckResult resultOf(int entry);
    void settled(int entry, CheckResult result);
    void jobChecked(int job);
    void expandPage(Segment &segment);
    void buildEntries();
    void settle(int entry);
    void report();
    void publish(const CheckResult &result);
    // Queues the URL's check (its page's fetch, with a bodyLimit) and notes
    // the job under its key, and under its normalised URL for the cache.
    int addJob(const LinkTarget &target, qsizetype bodyLimit = 0, bool htmlOnly = false);
    // The job that checks the URL with this key (LinkTarget::key()): this
    // run's own, else, once the crawl has ended, the crawl's; -1 for none.
    int jobOf(const QString &key) const;
    // What a done job came to: kept small when it was the crawl's or has
    // been let go, else the scheduler's result. Its final URL shares
    // `address`'s memory when it is that address.
    DoneCheck checkOf(int job, const QString &address = QString()) const;
    bool reuseCached(const LinkTarget &target);
    void recordInCache(int job);

    // The crawl and the checks of web fragments (checkruncrawl.cpp).
    bool prepareCrawl(QString *error);
    void startCrawl();
    void crawlLinks(const QString &where, const QList<SiteCrawl::Found> &links);
    // The key a link the crawl found has among the run's (see entryKey()).
    QString crawlKey(const SiteCrawl::Found &link) const;
    void crawlFinished();
    // Why a web URL or a local file is skipped without a look (robots.txt,
    // --exclude); empty when it is checked. URL arguments are never skipped.
    QString skipReasonOf(const LinkTarget &target);
    // Whether a web URL is fetched with GET for its fragment names.
    bool needsAnchors(const LinkTarget &target) const;
    // Whether a URL's check is done already (a page the crawl read) and fine.
    bool knownFine(const LinkTarget &target) const;
    int addCheck(const LinkTarget &target, bool forAnchors);
    // A job that fetched a page for its fragment names; true when it was one.
    bool readAnchorPage(int job);
    void checkFragment(const LinkTarget &target, CheckResult &result) const;

    RunOptions m_options;
    CheckScheduler *m_scheduler = nullptr;
    std::unique_ptr<LinkResolver> m_resolver;
    LocalFiles m_localFiles{DocumentLimit};
    std::vector<FileAnswer> m_fileAnswers; // by address id, while the entries are built
    QStringList m_warnings;
    QList<Segment> m_segments;
    QList<CrawlPage> m_crawlPages;
    QList<Item> m_crawlItems;
    QList<LinkTarget> m_targets; // every distinct URL (with its fragment, when those are checked)
    TargetIndex m_index; // m_targets by key; the threads reading documents add to it at once
    std::vector<int> m_addressOf; // by target: its address's id in m_index, -1 when it is no URL
    int m_pagesLeft = 0;
    bool m_entriesBuilt = false;
    QList<Entry> m_entries;
    // Results settled but not reported yet, by entry: held apart, as most
    // are reported as soon as they settle. Only those of local files: the
    // others are made when they are reported (see settle()).
    QHash<int, CheckResult> m_settled;
    QHash<QString, int> m_jobByKey; // this run's own checks; the crawl keeps its jobs
    bool m_crawlJobsKnown = false;  // the crawl has ended: its jobs are URLs' checks too
    DoneChecks m_crawlChecks;       // the crawl's jobs, done: reported once it ends
    DoneChecks m_ownChecks;         // this run's own checks, done: their results made when reported
    // The entries a job settles: the first of each job in a list, as nearly
    // every job is one entry's, and the others (the same URL with other
    // fragments) apart.
    QList<int> m_firstEntryOfJob; // by job; -1 where it settles none
    QHash<int, QList<int>> m_moreEntriesOfJob;
    int m_reported = 0;  // the entries before this one are all done
    int m_published = 0; // results given out with resultReady()
    int m_broken = 0;
    bool m_finished = false;
    bool m_stdinRead = false;
    QByteArray m_stdin;
    QElapsedTimer m_clock;
    QString m_cookieJarError;

    SiteCrawl *m_crawl = nullptr;
    QList<LinkTarget> m_crawlStarts;
    PageAnchors m_pageAnchors;          // fragment names of the web pages read
    QHash<int, QString> m_anchorJobs;   // jobs fetching a page for its fragment names, and its key
    QSet<int> m_earlyJobs;              // checks started while the crawl goes on
    std::optional<UrlFilter> m_filter;
    QSet<QString> m_startKeys;          // URL arguments: never excluded
    QHash<QString, QString> m_skipReasons;
    int m_webPagesRead = 0;             // --page web pages
    AcceptCodes m_accept;
    LinkKey m_linkKey; // which links are one URL
    bool m_inCompletionOrder = false; // each result published as soon as it settles
    std::unique_ptr<ResultCache> m_cache;
    QHash<int, QString> m_cacheKeyOfJob;
    QHash<QString, CacheEntry> m_reused; // by LinkTarget::key(): verdicts taken from the cache
    QString m_cacheError;
};
