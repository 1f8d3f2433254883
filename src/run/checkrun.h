#pragma once

#include "checkers/checkers.h"
#include "checkers/skiprules.h"
#include "core/checkresult.h"
#include "crawl/sitecrawl.h"
#include "inputs/linkplaces.h"
#include "inputs/standardinput.h"
#include "inputs/targettable.h"
#include "inputs/writtenlinks.h"
#include "results/localfiles.h"
#include "results/resultcache.h"
#include "results/resultrelease.h"
#include "results/runentries.h"
#include "run/runoptions.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CheckScheduler;
class LineBuffer;
class LinkResolver;

// One run of korvel-check, as a coordinator of its stages: it reads the
// inputs (local documents on all cores), fetches the web pages whose links
// are wanted and crawls the sites asked for, then hands each distinct URL to
// the checker of its kind and gives out each result in input order (where
// it first appeared), as soon as it and all before it are done, with the
// places the report needs. With --dump it lists the links instead and
// checks none. --cache reuses fine verdicts of earlier runs and keeps this
// run's, with each URL's history of failures (--fail-after); --shard leaves
// out the URLs of other machines' hosts. A failure that may pass later gets
// its second chance at the end, in the scheduler, before it is given out. A run told to
// stop gives out what it knows by then, and leaves out the rest.
class CheckRun : public QObject
{
    Q_OBJECT

public:
    // The most of a local document that is read for its links.
    static constexpr qint64 DocumentLimit = 64 * 1024 * 1024;
    // How long the requests under way may take to end once the run is stopped.
    static constexpr int GraceMs = 2000;

    explicit CheckRun(const RunOptions &options, QObject *parent = nullptr);
    ~CheckRun() override;

    // Reads what needs no network: URL files, standard input and local
    // documents. False, with the user's message, when one cannot be read or
    // an argument names nothing.
    bool prepare(QString *error);

    // What the user is told but does not stop the run (a glob that matches
    // nothing, a document only partly read); known after prepare().
    const QStringList &warnings() const { return m_warnings; }
    // With --changed-since, known after prepare(): the links of the
    // documents read that the change did not touch (not checked), and the
    // documents it did not touch at all (not read).
    qsizetype unchangedLinks() const { return m_unchangedLinks; }
    int unchangedDocuments() const { return m_unchangedDocuments; }

    // Fetches the web pages, then checks everything. resultReady() comes for
    // every URL in input order, then finished() once.
    void start();

    // Stops the run early (the user asked): no check and no crawl page
    // starts from now on, the requests under way get GraceMs to end, then
    // every result known is given out in input order (also those held
    // behind one that is not done), those not done are left out, and
    // finished() comes, the cache and the cookie jar written as usual.
    void interrupt();
    // Whether interrupt() came before finished().
    bool wasInterrupted() const { return m_interrupted; }

    // For a progress display: URLs known so far, checked (as their checks
    // end, given out or not; during a crawl, its requests), reported, broken.
    int knownCount() const;
    int checkedCount() const;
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
    bool readInputs(QString *error);
    void addLines(const LineBuffer &lines, const QString &sourceName, LinkPlaces::Segment &segment);
    bool prepareScheduler(QString *error);
    void jobChecked(int job);
    // A --page web page fetched: its links join its segment.
    void expandPage(LinkPlaces::Segment &segment);
    // Once every link is known: each distinct URL's entry, handed to its
    // checker; what is settled then is given out.
    void buildEntries();
    void listLinks();
    // The entry's result as the report shows it: its checker's, with its
    // URL and places.
    CheckResult resultOf(int entry) const;
    void publish(const CheckResult &result);
    void release();
    // After interrupt(): the requests under way have had their time.
    void endGrace();

    // The crawl (runcrawl.cpp).
    bool prepareCrawl(QString *error);
    void startCrawl();
    void crawlLinks(const QString &where, const QList<SiteCrawl::Found> &links);
    void crawlFinished();

    RunOptions m_options;
    TargetTable m_targets;
    LinkPlaces m_places;
    StandardInput m_standardInput;
    WrittenLinks m_writtenLinks; // with needs.writtenLinks: the inputs, to read again
    std::unique_ptr<LinkResolver> m_resolver;
    SkipRules m_skips;
    LocalFiles m_localFiles{DocumentLimit};
    std::unique_ptr<ResultCache> m_cache;
    CheckScheduler *m_scheduler = nullptr;
    QList<RunEntry> m_entries;
    std::unique_ptr<Checkers> m_checkers;
    ResultRelease m_release;
    SiteCrawl *m_crawl = nullptr;
    QList<LinkTarget> m_crawlStarts;
    QStringList m_warnings;
    int m_pagesLeft = 0;      // web pages and the crawl, before the entries are built
    bool m_entriesBuilt = false;
    bool m_crawlRunning = false;
    bool m_finished = false;
    bool m_interrupted = false; // interrupt(): nothing new starts
    bool m_graceOver = false;   // and what is not done now is left out
    int m_published = 0;      // results given out with resultReady()
    int m_broken = 0;
    int m_webPagesRead = 0;   // --page web pages
    qsizetype m_unchangedLinks = 0;
    int m_unchangedDocuments = 0;
    QElapsedTimer m_clock;
    QString m_cookieJarError;
    QString m_cacheError;
};
