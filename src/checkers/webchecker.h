#pragma once

#include "checkers/githublink.h"
#include "checkers/linkchecker.h"
#include "core/acceptcodes.h"
#include "results/cachefile.h"
#include "results/donechecks.h"
#include "results/pageanchors.h"
#include "results/runentries.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class CheckScheduler;
class ResultCache;
class SiteCrawl;
class SkipRules;
class TargetTable;
struct LinkTarget;

// Web URLs (http, https): each checked once, by a job of the scheduler,
// unless a crawl's page read is its check already, an earlier run's fine
// verdict stands in for it (--cache), or it is skipped. Where fragments are
// checked, a page linked with a #name is fetched once for its names (unless
// the crawl read it). A job's result is kept small once done, and a URL's
// result is made when it is reported, from that: fine when the host that
// gave the final answer accepts its status (HostPolicy). --offline skips
// them all.
//
// With a GitHub token, a link to a repository, a file or a folder on
// github.com (GitHubLink) is checked by asking GitHub's API instead of its
// page, with the token; the API is asked again while the ref may hold one
// more segment of the path. Such a file linked with a #fragment is fetched
// through the API for its lines or headings. Without a token those links are
// checked as the pages they are, whose places GitHub makes with script:
// their fragments are not judged, and a 404 says a private repository
// answers so too.
// A GitHub link stays a web URL all the same, cached, sharded, skipped,
// crawled and reported as any (a page of github.com the crawl reads is read
// from github.com): only the request that checks it differs, which is why
// its route is this checker's and not a checker of its own.
class WebChecker : public LinkChecker
{
public:
    // The most of a page that is read for its links or names.
    static constexpr qsizetype PageBodyLimit = 32 * 1024 * 1024;

    struct Settings
    {
        bool checkFragments = false;
        bool offline = false;
        // A GitHub token was given: GitHub links are checked through its
        // API, whose host's requests carry it (GitHubApi::authorise()).
        bool gitHubApi = false;
        // With the cache: the runs in a row a URL must fail in, in a way
        // that may pass later, to be broken (judgeByHistory()).
        int failAfter = 1;
    };

    WebChecker(const Settings &settings, CheckScheduler &scheduler, const TargetTable &targets,
               const QList<RunEntry> &entries, SkipRules &skips, ResultCache *cache);

    // The fragment names of the web pages read, which the crawl adds to.
    PageAnchors &pageAnchors() { return m_pageAnchors; }
    // The run's crawl: its pages' checks are those URLs' checks once it ends.
    void setCrawl(const SiteCrawl *crawl) { m_crawl = crawl; }
    void crawlEnded() { m_crawlJobsKnown = true; }

    // Queues the URL's check (its page's fetch, up to bodyLimit) as the
    // check of every link to it.
    int addJob(const LinkTarget &target, qsizetype bodyLimit = 0, bool htmlOnly = false);
    // A link the crawl will not read, checked while the crawl goes on
    // unless it needs no check of its own.
    void checkEarly(const LinkTarget &target);
    // Whether a job was started by checkEarly().
    bool isEarly(int job) const { return m_earlyJobs.contains(job); }
    // A crawl's job is done: what the report needs of it is kept small.
    void keepCrawlCheck(int job);
    // A job of the run's own is done: the verdict goes to the cache, a page
    // fetched for its names is read. The entries it settles, once prepared.
    QList<int> jobChecked(int job);
    // Whether the URL's check is done already (a page the crawl read) and fine.
    bool knownFine(const LinkTarget &target) const;

    void prepare(const std::vector<int> &entries) override;
    bool settlesLocally() const override;
    bool isDone(int entry) const override;
    CheckResult resultOf(int entry) const override;

private:
    // The job that checks the URL with this key (LinkTarget::key()): the
    // run's own, else, once the crawl has ended, the crawl's; -1 for none.
    int jobOf(const QString &key) const;
    // What a done job came to. Its final URL shares `address`'s memory when
    // it is that address.
    DoneCheck checkOf(int job, const QString &address) const;
    bool reuseCached(const LinkTarget &target);
    void recordInCache(int job);
    // Whether the URL is to be fetched with GET for its fragment names.
    bool needsAnchors(const LinkTarget &target) const;
    int addCheck(const LinkTarget &target, bool forAnchors);
    // The job of the run's own that checks the URL with this key.
    int own(const QString &key, const QUrl &url, int job);
    // Where a web URL is a GitHub link the run checks through the API.
    std::optional<GitHubLink> gitHubLinkOf(const LinkTarget &target) const;
    // A GitHub link's job answered 404 where its ref may take one more
    // segment: the API is asked that, and whatever waited for the job waits
    // for the new one. False when the job's answer stands.
    bool askGitHubAgain(int job);
    // A job that fetched a page for its fragment names: its names kept.
    void readAnchorPage(int job);
    void checkFragment(const LinkTarget &target, CheckResult &result) const;
    // What a result of a GitHub link says beyond its check.
    void explainGitHub(int job, const LinkTarget &target, CheckResult &result) const;
    // Notes that an entry waits for the job, when it is not done yet.
    void awaitJob(int entry, int job);

    const Settings m_settings;
    CheckScheduler &m_scheduler;
    const TargetTable &m_targets;
    const QList<RunEntry> &m_entries;
    SkipRules &m_skips;
    ResultCache *m_cache;
    const SiteCrawl *m_crawl = nullptr;
    bool m_crawlJobsKnown = false;
    bool m_prepared = false;
    PageAnchors m_pageAnchors;
    QHash<QString, int> m_jobByKey; // this run's own checks; the crawl keeps its jobs
    DoneChecks m_crawlChecks;       // the crawl's jobs, done
    DoneChecks m_ownChecks;         // this run's own checks, done, that entries wait for
    std::vector<int> m_jobOfEntry;  // by entry; -1 where it has none (skipped, cached)
    // The entries a job settles: the first of each job in a list, as nearly
    // every job is one entry's, and the others (the same URL with other
    // fragments) apart.
    QList<int> m_firstEntryOfJob; // by job; -1 where it settles none
    QHash<int, QList<int>> m_moreEntriesOfJob;
    QHash<int, QString> m_anchorJobs; // jobs fetching a page for its fragment names, and its key
    QSet<int> m_earlyJobs;            // checks started while the crawl goes on
    QHash<int, QString> m_cacheKeyOfJob;
    QHash<int, CacheEntry> m_failuresOfJob; // the cache's entry of a job that failed, as this run left it
    QHash<QString, CacheEntry> m_reused; // by LinkTarget::key(): verdicts taken from the cache
    // A job asking GitHub's API for a link: which attempt of it, and the
    // address asked as a done check shows it (DoneCheck::finalUrl).
    struct GitHubJob
    {
        GitHubLink link;
        QString key; // of the link
        int attempt = 0;
        qsizetype bodyLimit = 0;
        QString asked;
    };
    QHash<int, GitHubJob> m_gitHubJobs; // by job; there are as many as GitHub links
};
