#include "crawl/sitecrawl.h"

#include "core/acceptcodes.h"
#include "crawl/crawlurl.h"
#include "results/pageanchors.h"
#include "schedule/checkscheduler.h"
#include "url/linkresolver.h"
#include "url/urlnormal.h"

namespace {

// Whether an answer is a page of the site's, to read for links.
bool answeredFine(const CheckOutcome &outcome)
{
    return AcceptCodes::successful().isFine(outcome.answered, !outcome.error.isEmpty(), outcome.status);
}

} // namespace

SiteCrawl::SiteCrawl(Settings settings, CheckScheduler &scheduler, const LinkResolver &resolver,
                     PageAnchors &anchors, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_scheduler(scheduler)
    , m_anchors(anchors)
    , m_frontier(m_settings.limits)
    , m_robots(scheduler, m_settings.productToken)
    , m_sitemaps(scheduler)
    , m_readers({m_settings.recurse, m_settings.keepAnchors, m_settings.linkKey, m_settings.knownAs}, resolver,
                m_frontier, this,
                [this](const PageReaders::Page &page, PageReaders::Read read) { pageRead(page, std::move(read)); },
                [this] { advance(); })
{
    m_scopeGiven = !m_settings.scopes.isEmpty();
    if (m_scopeGiven) {
        if (const auto scope = CrawlScope::fromPrefixes(m_settings.scopes, nullptr))
            m_scope = *scope;
    }
}

SiteCrawl::~SiteCrawl() = default;

void SiteCrawl::start(const QList<LinkTarget> &startPages)
{
    // Without start pages, a sitemap's folder is the site (sitemaps.org:
    // a sitemap lists only URLs under its own folder).
    const bool scopeFromSitemaps = m_settings.recurse && !m_scopeGiven && startPages.isEmpty();
    for (const QString &sitemap : std::as_const(m_settings.sitemaps)) {
        const LinkTarget target = normalisedTarget(targetFromArgument(sitemap));
        if (scopeFromSitemaps && target.kind == LinkTarget::Kind::Http)
            addScope(target.url);
        fetchSitemap(target, 0);
    }
    for (const QString &path : std::as_const(m_settings.sitemapFiles)) {
        if (const std::optional<SitemapFeed::Listed> listed = m_sitemaps.readFile(path))
            takeSitemap(*listed, scopeFromSitemaps);
    }
    if (m_settings.recurse) {
        for (const LinkTarget &page : startPages) {
            if (page.kind == LinkTarget::Kind::Http && m_frontier.offer(page.url, page.key(), 0) == CrawlFrontier::Offer::Queued)
                m_startKeys.insert(page.key());
        }
    }
    advance();
}

void SiteCrawl::addScope(const QUrl &start)
{
    const QStringList prefixes = CrawlScope::fromStartUrl(start).prefixes();
    bool added = false;
    for (const QString &prefix : prefixes) {
        if (!m_scopePrefixes.contains(prefix)) {
            m_scopePrefixes.append(prefix);
            added = true;
        }
    }
    if (added) {
        if (const auto scope = CrawlScope::fromPrefixes(m_scopePrefixes, nullptr))
            m_scope = *scope;
    }
}

void SiteCrawl::stop()
{
    m_stopped = true;
}

void SiteCrawl::dropRequests()
{
    m_requestsDropped = true;
    advance();
}

void SiteCrawl::advance()
{
    if (m_finished)
        return;
    if (m_stopped) {
        if (m_requestsDropped && m_readers.reading() == 0) {
            m_finished = true;
            emit finished();
        }
        return;
    }
    // A layer ends when none of its pages is queued or under way: then the
    // pages found on it are judged (the scope is complete once the start
    // pages are read) and the next layer starts. Its pages go out a window at
    // a time: a layer may hold a million, and a page under way holds its URL
    // parsed.
    for (;;) {
        if (m_layerOpen && pagesInFlight() == 0 && !m_frontier.hasQueued())
            m_layerOpen = false;
        if (!m_layerOpen) {
            // What was found before the start pages were read (a local
            // sitemap's URLs) waits for the end of their layer, when the
            // scope is whole.
            if (m_layersTaken > 0 || !m_frontier.hasQueued()) {
                const QList<Candidate> candidates = std::move(m_candidates);
                m_candidates = {};
                m_candidateKeys = {};
                for (const Candidate &candidate : candidates)
                    offer(candidate.url, candidate.normalised, candidate.depth);
            }
            // Past the start pages, a crawl without a depth limit need not wait
            // for a layer's slowest page: each page found is read at once.
            if (m_layersTaken > 0 && m_settings.limits.maxDepth < 0)
                m_streaming = true;
            if (!m_frontier.hasQueued())
                break;
            ++m_layersTaken;
            m_layerOpen = true;
        }
        dispatchQueued();
        if (pagesInFlight() > 0)
            break;
    }
    if (pagesInFlight() == 0 && m_sitemaps.inFlight() == 0) {
        m_finished = true;
        emit finished();
    }
}

void SiteCrawl::dispatchQueued()
{
    while (!m_stopped && pagesInFlight() < DispatchWindow && m_frontier.hasQueued()) {
        for (const CrawlFrontier::Page &page : m_frontier.takeQueued(DispatchWindow - pagesInFlight()))
            dispatch(page);
    }
}

void SiteCrawl::addCandidate(const LinkTarget &target, int depth)
{
    // Most links lead to pages known already: only new ones wait for the
    // layer's end, each once.
    if (m_frontier.settled(target.text) || m_candidateKeys.contains(target.text))
        return;
    if (m_streaming) {
        offer(target.url, target.text, depth);
        dispatchQueued();
        return;
    }
    m_candidateKeys.insert(target.text);
    m_candidates.append({CrawlFrontier::urlToKeep(target.url), target.text, depth});
}

void SiteCrawl::offer(const QUrl &url, const QString &normalised, int depth)
{
    if (m_scope.containsNormalised(normalised) && !m_settings.filter.skips(normalised))
        m_frontier.offer(url, normalised, depth);
}

void SiteCrawl::dispatch(const CrawlFrontier::Page &page)
{
    if (m_stopped)
        return;
    if (!m_settings.robots)
        return readPage(page);
    QString refusal;
    int robotsJob = -1;
    switch (m_robots.admit(page, &refusal, &robotsJob)) {
    case RobotsGate::Admission::Read:
        return readPage(page);
    case RobotsGate::Admission::Refused:
        if (m_startKeys.contains(page.normalised)) {
            // A start page is asked for by the user, not found by the crawl:
            // it is not read, but it is checked as any URL the crawl does not
            // read, so that a site that is down shows as broken. Its folder
            // is the scope all the same, which the pages kept out are in.
            if (!m_scopeGiven)
                addScope(page.url);
            return;
        }
        m_skipped.insert(page.normalised, refusal);
        return;
    case RobotsGate::Admission::Held:
        // A page's link to the file is checked by its request.
        if (robotsJob >= 0) {
            const QString key = normaliseUrl(RobotsStore::robotsUrlOf(page.url));
            if (!m_jobByKey.contains(key))
                m_jobByKey.insert(key, robotsJob);
        }
        return;
    }
}

void SiteCrawl::readPage(const CrawlFrontier::Page &page)
{
    if (m_jobByKey.contains(page.normalised))
        return; // fetched already as a sitemap
    const int job = m_scheduler.add(page.url, m_settings.pageLimit, true);
    m_jobByKey.insert(page.normalised, job);
    m_pageJobs.insert(job, page);
    ++m_pagesRequested;
}

void SiteCrawl::fetchSitemap(const LinkTarget &sitemap, int level)
{
    if (m_stopped)
        return;
    if (sitemap.kind != LinkTarget::Kind::Http || m_jobByKey.contains(sitemap.key()))
        return;
    const int job = m_sitemaps.fetch(sitemap, level);
    if (job >= 0)
        m_jobByKey.insert(sitemap.key(), job);
}

bool SiteCrawl::jobChecked(int job)
{
    if (const auto page = m_pageJobs.constFind(job); page != m_pageJobs.cend()) {
        const CrawlFrontier::Page asked = *page;
        m_pageJobs.erase(page);
        --m_pagesRequested;
        pageDone(job, asked);
    } else if (const std::optional<RobotsGate::Answered> answered = m_robots.jobChecked(job)) {
        robotsAnswered(*answered);
    } else if (std::optional<SitemapFeed::Listed> listed; m_sitemaps.jobChecked(job, &listed)) {
        if (listed)
            takeSitemap(*listed, false);
    } else {
        return false;
    }
    m_scheduler.releaseBody(job);
    advance();
    return true;
}

void SiteCrawl::pageDone(int job, const CrawlFrontier::Page &asked)
{
    const CheckOutcome &outcome = m_scheduler.result(job).outcome;
    if (!answeredFine(outcome))
        return; // a page that does not work has no links to follow
    const bool isStart = m_startKeys.contains(asked.normalised);
    PageReaders::Page page;
    page.page = asked;
    // Most pages are where they were asked for: their address is normalised already.
    page.finalUrl = outcome.finalUrl == asked.url ? asked.normalised : normaliseUrl(outcome.finalUrl);
    // A start page's scope is where it really is, after its redirects; a
    // start page is read wherever it is.
    if (isStart && !m_scopeGiven)
        addScope(outcome.finalUrl);
    if (!isHtmlPage(outcome))
        return;
    page.follow = isStart || m_scope.containsNormalised(page.finalUrl); // else checked, not read
    if (page.follow && page.finalUrl != asked.normalised) {
        if (m_frontier.claim(page.finalUrl)) {
            // Read here, it is checked: a link to it needs no request of its own.
            if (!m_jobByKey.contains(page.finalUrl))
                m_jobByKey.insert(page.finalUrl, job);
        } else {
            page.follow = false; // read, or to be read, under its own address
        }
    }
    if (!page.follow && !m_settings.keepAnchors)
        return;
    if (page.follow)
        ++m_pagesRead;
    page.self = outcome.finalUrl;
    page.body = outcome.body; // shared: the scheduler lets its copy go
    page.bodyHold = outcome.bodyHold;
    if (page.follow && page.page.depth > 0)
        page.scope = m_scope; // whole once the start pages are read
    m_readers.add(std::move(page));
}

void SiteCrawl::pageRead(const PageReaders::Page &page, PageReaders::Read read)
{
    const QString &key = page.page.normalised;
    if (m_settings.keepAnchors) {
        if (page.finalUrl != key)
            m_anchors.addPage(page.finalUrl, read.anchorHashes);
        m_anchors.addPage(key, std::move(read.anchorHashes));
    }
    if (!page.follow)
        return;
    // The links judged where the page was read to be no new page need
    // nothing here; the others may be, now that the pages before this one
    // have had their turn.
    for (const qsizetype i : read.candidates)
        addCandidate(read.found.at(i).target, page.page.depth + 1);
    // Every place on the page names it: one shared copy of its address.
    emit linksFound(page.finalUrl == key ? key : page.finalUrl, read.found);
}

void SiteCrawl::robotsAnswered(const RobotsGate::Answered &answered)
{
    if (m_settings.recurse && !answered.sitemaps.isEmpty()) {
        QList<Found> sitemaps;
        for (const QString &named : answered.sitemaps) {
            const LinkTarget target = normalisedTarget(targetFromUrl(QUrl(named, QUrl::TolerantMode), named));
            sitemaps.append({target, 0, 0});
            fetchSitemap(target, 0);
        }
        emit linksFound(normaliseUrl(answered.robotsUrl), sitemaps);
    }
    for (const CrawlFrontier::Page &page : answered.released)
        dispatch(page);
}

void SiteCrawl::takeSitemap(const SitemapFeed::Listed &listed, bool sitesAreScope)
{
    QSet<QString> sites;
    for (const Found &each : listed.found) {
        const LinkTarget &target = each.target;
        if (target.kind != LinkTarget::Kind::Http)
            continue;
        // A local sitemap has no folder on a site: the sites it lists are
        // the scope.
        if (sitesAreScope) {
            const QString origin = RobotsStore::originOf(target.url);
            if (!sites.contains(origin)) {
                sites.insert(origin);
                addScope(RobotsStore::robotsUrlOf(target.url).resolved(QUrl(QStringLiteral("/"))));
            }
        }
        if (listed.isIndex) {
            if (listed.followIndex)
                fetchSitemap(target, 1);
        } else if (m_settings.recurse) {
            addCandidate(target, 0);
        }
    }
    emit linksFound(listed.where, listed.found);
}

QStringList SiteCrawl::notes() const
{
    QStringList notes;
    if (m_frontier.beyondPages() > 0)
        notes.append(QStringLiteral("the crawl stopped at --max-pages %1: %2 more pages in scope were checked, "
                                    "not read")
                         .arg(m_frontier.limits().maxPages)
                         .arg(m_frontier.beyondPages()));
    if (m_frontier.beyondDepth() > 0)
        notes.append(QStringLiteral("--max-depth %1: %2 deeper pages in scope were checked, not read")
                         .arg(m_frontier.limits().maxDepth)
                         .arg(m_frontier.beyondDepth()));
    return notes + m_robots.notes() + m_sitemaps.notes();
}
