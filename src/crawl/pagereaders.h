#pragma once

#include "core/batchworkers.h"
#include "core/linkkey.h"
#include "crawl/crawlfound.h"
#include "crawl/crawlfrontier.h"
#include "crawl/crawllinks.h"
#include "crawl/crawlscope.h"
#include "schedule/urlcheck.h"
#include "transport/bytebudget.h"
#include "url/linkresolver.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Whether an answer is an HTML page: its Content-Type says so, or it says
// nothing and the body starts like one.
bool isHtmlPage(const CheckOutcome &outcome);

// Reads the pages a crawl fetched: each is tokenised, its links resolved
// and normalised and judged as far as can be done there (outside the scope,
// leading to a page known already, known to the caller). That costs more
// than fetching it, so worker threads do it while the crawl's thread goes on
// with the transfers: one, and more only as pages wait for them, up to one
// for each core but the crawl's; when they fall behind (too many pages or
// bytes waiting), the crawl's thread reads the page itself, so that the
// bodies waiting stay few. Pages are handed back in the order they were
// given, as if each were read at once: the first page a link is found on
// stays the same whatever thread is quicker.
class PageReaders
{
public:
    struct Settings
    {
        bool recurse = false;     // links are judged as pages to read
        bool keepAnchors = false; // every page's fragment names are kept, as hashes
        LinkKey linkKey;          // which links are one URL of the caller's
        // The caller's number for a link it knows already (see SiteCrawl::Settings).
        std::function<int(const QString &key)> knownAs;
    };

    // A page read for its links (follow) or only for its fragment names.
    struct Page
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
    // What is made of a page's body.
    struct Read
    {
        QList<CrawlFound> found;           // resolved and normalised, outsideScope judged
        std::vector<qsizetype> candidates; // those of found that may be pages not known yet
        std::vector<quint64> anchorHashes; // with keepAnchors
    };

    // pageRead is called on the owner's thread for each page in the order
    // given; batchDone after each batch of pages the workers handed back.
    PageReaders(const Settings &settings, const LinkResolver &resolver, const CrawlFrontier &frontier, QObject *owner,
                std::function<void(const Page &, Read)> pageRead, std::function<void()> batchDone);
    ~PageReaders();

    void add(Page page);
    // Pages with the workers, not handed back yet.
    qsizetype reading() const { return m_reading; }

private:
    // A page on its way through a worker thread.
    struct Work
    {
        quint64 turn = 0;
        qsizetype bytes = 0; // its body's size
        Page page;
        Read read;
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

    // Reads the page on any thread with an idle reader's state.
    Read readBody(const Page &page);
    Read readBody(const Page &page, CrawlLinks &resolver) const;
    // Which links lie outside the scope, which may lead to pages not known
    // yet, and what the caller knows them as; a link the crawl's thread then
    // needs nothing of gives up its target.
    void judge(const Page &page, Read &read, Reader &reader) const;
    void workersDone();
    void inTurn(quint64 turn, Page page, Read read);

    const Settings m_settings;
    const LinkResolver m_resolver; // a copy: worker threads may outlive the caller's
    const CrawlFrontier &m_frontier;
    const std::function<void(const Page &, Read)> m_pageRead;
    const std::function<void()> m_batchDone;
    qsizetype m_bytesQueued = 0; // the bodies' sizes of the pages with the workers
    qsizetype m_reading = 0;
    quint64 m_turnsTaken = 0;    // pages given, each with its turn
    quint64 m_turnsGiven = 0;    // the turn whose page comes next
    std::map<quint64, std::pair<Page, Read>> m_waiting; // read before their turn
    QMutex m_readerLock;
    std::vector<std::unique_ptr<Reader>> m_idleReaders; // one for each thread that has read a page
    // Last: it waits for its workers before the rest goes.
    BatchWorkers<Work> m_workers;
};
