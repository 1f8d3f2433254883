#include "crawl/sitecrawl.h"

#include "core/acceptcodes.h"
#include "schedule/checkscheduler.h"
#include "inputs/documentkind.h"
#include "html/htmllinks.h"
#include "url/linkresolver.h"
#include "results/pageanchors.h"
#include "crawl/sitemapreader.h"
#include "url/urlnormal.h"

#include <QFile>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Sitemaps read in one run, at most: an index lists up to 50,000 of them.
constexpr int MaxSitemaps = 1000;
// The longest wait between two requests a Crawl-delay may ask for.
constexpr qint64 MaxCrawlDelayMs = 60000;
// Pages waiting for a worker thread, at most: past that the event loop's
// thread reads them itself.
constexpr int MaxReadsQueued = 256;
constexpr qsizetype MaxBytesQueued = 32 * 1024 * 1024;

// Whether an answer is a page of the site's, to read for links.
bool answeredFine(const CheckOutcome &outcome)
{
    return AcceptCodes::successful().isFine(outcome.answered, !outcome.error.isEmpty(), outcome.status);
}

// A normalised URL parsed, its scheme and host sharing the memory of the
// last URL parsed with the same origin: a crawl keeps one for each of its
// millions of URLs, nearly all on one site. The URL is taken from its
// origin's only where that gives exactly the URL the text parses to.
QUrl sharingOrigin(const QString &text)
{
    static thread_local QString lastOrigin;
    static thread_local QUrl lastUrl;
    const qsizetype authority = text.indexOf(u"://");
    const qsizetype pathStart = authority < 0 ? -1 : text.indexOf(u'/', authority + 3);
    if (pathStart > 0 && !lastUrl.isEmpty() && QStringView(text).left(pathStart) == lastOrigin) {
        const qsizetype queryStart = text.indexOf(u'?', pathStart);
        QUrl url = lastUrl;
        url.setPath(text.mid(pathStart, queryStart < 0 ? -1 : queryStart - pathStart), QUrl::StrictMode);
        url.setQuery(queryStart < 0 ? QString() : text.mid(queryStart + 1), QUrl::StrictMode);
        if (url.isValid() && url.toString(QUrl::FullyEncoded) == text)
            return url;
    }
    QUrl url(text, QUrl::StrictMode);
    if (pathStart > 0 && url.isValid()) {
        lastOrigin = text.left(pathStart);
        lastUrl = url;
    }
    return url;
}

// Reading pages is work that may wait; the event loop's thread and the
// transfers' must not: when they wake up for answers and find a core taken
// by a reading thread, requests stop going out and the server idles (on two
// cores a crawl took about 7 % longer so). So the reading threads run a
// little below them (nice 5), set once for each thread.
void yieldToTransfers()
{
    static thread_local const bool lowered = setpriority(PRIO_PROCESS, id_t(gettid()), 5) == 0;
    (void)lowered;
}

} // namespace

SiteCrawl::SiteCrawl(Settings settings, CheckScheduler &scheduler, const LinkResolver &resolver,
                     PageAnchors &anchors, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_scheduler(scheduler)
    , m_resolver(resolver)
    , m_anchors(anchors)
    , m_frontier(m_settings.limits)
    , m_robots(m_settings.productToken)
    , m_readers(QThread::idealThreadCount() - 1, this, [this](PageWork &work) {
        yieldToTransfers();
        work.read = readBody(work.page);
        work.page.body = QByteArray(); // let go of here, where it was read
        work.page.bodyHold.reset();
    }, [this] { readsDone(); })
{
    m_scopeGiven = !m_settings.scopes.isEmpty();
    if (m_scopeGiven) {
        if (const auto scope = CrawlScope::fromPrefixes(m_settings.scopes, nullptr))
            m_scope = *scope;
    }
}

SiteCrawl::~SiteCrawl() = default;

QString SiteCrawl::keyOf(const Found &link, const LinkKey &linkKey)
{
    const LinkTarget &target = link.target;
    if (!linkKey.keepsFragment(target))
        return target.key();
    return link.withFragment.isEmpty() ? target.textWithFragment() : link.withFragment; // made where the page was read
}

bool SiteCrawl::isHtml(const CheckOutcome &outcome)
{
    if (!outcome.contentType.isEmpty())
        return outcome.contentType.toLower().contains("html");
    const std::string_view head(outcome.body.constData(), std::size_t(std::min<qsizetype>(outcome.body.size(), 1024)));
    return documentKindOf(u"", head) == DocumentKind::Html;
}

LinkTarget SiteCrawl::normalised(const LinkTarget &target)
{
    if (target.kind != LinkTarget::Kind::Http || !target.url.userInfo().isEmpty())
        return target;
    const QString text = normaliseUrl(target.url);
    if (text.isEmpty())
        return target;
    LinkTarget normal = target;
    normal.url = parseNormalised(text);
    if (!normal.url.isValid())
        return target;
    normal.text = text;
    return normal;
}

QUrl SiteCrawl::parseNormalised(const QString &text)
{
    return sharingOrigin(text);
}

void SiteCrawl::start(const QList<LinkTarget> &startPages)
{
    // Without start pages, a sitemap's folder is the site (sitemaps.org:
    // a sitemap lists only URLs under its own folder).
    const bool scopeFromSitemaps = m_settings.recurse && !m_scopeGiven && startPages.isEmpty();
    for (const QString &sitemap : std::as_const(m_settings.sitemaps)) {
        const LinkTarget target = normalised(targetFromArgument(sitemap));
        if (scopeFromSitemaps && target.kind == LinkTarget::Kind::Http)
            addScope(target.url);
        fetchSitemap(target, 0);
    }
    for (const QString &path : std::as_const(m_settings.sitemapFiles))
        readSitemapFile(path, scopeFromSitemaps);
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

void SiteCrawl::advance()
{
    if (m_finished)
        return;
    // A layer ends when none of its pages is queued or under way: then the
    // pages found on it are judged (the scope is complete once the start
    // pages are read) and the next layer starts. Its pages go out a window at
    // a time: a layer may hold a million, and a page under way holds its URL
    // parsed.
    for (;;) {
        if (m_layerOpen && m_pagesInFlight == 0 && !m_frontier.hasQueued())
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
        if (m_pagesInFlight > 0)
            break;
    }
    if (m_pagesInFlight == 0 && m_sitemapsInFlight == 0) {
        m_finished = true;
        emit finished();
    }
}

void SiteCrawl::dispatchQueued()
{
    while (m_pagesInFlight < DispatchWindow && m_frontier.hasQueued()) {
        for (const CrawlFrontier::Page &page : m_frontier.takeQueued(DispatchWindow - m_pagesInFlight))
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
    if (!m_settings.robots)
        return readPage(page);
    const QString origin = RobotsStore::originOf(page.url);
    switch (m_robots.state(origin)) {
    case RobotsStore::State::Known: {
        const QString refusal = m_robots.refusal(page.url);
        if (refusal.isEmpty())
            return readPage(page);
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
    }
    case RobotsStore::State::Unknown: {
        m_robots.markAsked(origin);
        JobInfo info;
        info.role = Role::Robots;
        info.origin = origin;
        info.page.url = page.url; // whose host a Crawl-delay paces
        const QUrl robotsUrl = RobotsStore::robotsUrlOf(page.url);
        const int job = m_scheduler.add(robotsUrl, RobotsTxt::maxBytes + 1);
        m_jobInfo.insert(job, info);
        // A page's link to the file is checked by this request.
        if (const QString key = normaliseUrl(robotsUrl); !m_jobByKey.contains(key))
            m_jobByKey.insert(key, job);
        break;
    }
    case RobotsStore::State::Asked:
        break;
    }
    m_waiting[origin].append(page);
    ++m_pagesInFlight;
}

void SiteCrawl::readPage(const CrawlFrontier::Page &page)
{
    if (m_jobByKey.contains(page.normalised))
        return; // fetched already as a sitemap
    const int job = m_scheduler.add(page.url, m_settings.pageLimit, true);
    m_jobByKey.insert(page.normalised, job);
    JobInfo info;
    info.page = page;
    m_jobInfo.insert(job, info);
    ++m_pagesInFlight;
}

bool SiteCrawl::countSitemap()
{
    if (m_sitemapCount >= MaxSitemaps) {
        if (m_sitemapCount++ == MaxSitemaps)
            m_sitemapErrors.append(QStringLiteral("more than %1 sitemaps: the others are not read").arg(MaxSitemaps));
        return false;
    }
    ++m_sitemapCount;
    return true;
}

void SiteCrawl::fetchSitemap(const LinkTarget &sitemap, int level)
{
    if (sitemap.kind != LinkTarget::Kind::Http || m_jobByKey.contains(sitemap.key()) || !countSitemap())
        return;
    ++m_sitemapsInFlight;
    // A byte past the limit, so that the reader sees a longer one is cut.
    const int job = m_scheduler.add(sitemap.url, sitemapMaxBytes + 1);
    m_jobByKey.insert(sitemap.key(), job);
    JobInfo info;
    info.role = Role::Sitemap;
    info.page.url = sitemap.url;
    info.page.normalised = sitemap.text;
    info.level = level;
    m_jobInfo.insert(job, info);
}

bool SiteCrawl::jobChecked(int job)
{
    const auto found = m_jobInfo.constFind(job);
    if (found == m_jobInfo.cend())
        return false;
    const JobInfo info = *found;
    m_jobInfo.erase(found);
    switch (info.role) {
    case Role::Page:
        --m_pagesInFlight;
        pageDone(job, info);
        break;
    case Role::Robots:
        robotsDone(job, info);
        break;
    case Role::Sitemap:
        --m_sitemapsInFlight;
        sitemapDone(job, info);
        break;
    }
    m_scheduler.releaseBody(job);
    advance();
    return true;
}

void SiteCrawl::pageDone(int job, const JobInfo &info)
{
    const CheckOutcome &outcome = m_scheduler.result(job).outcome;
    if (!answeredFine(outcome))
        return; // a page that does not work has no links to follow
    const bool isStart = m_startKeys.contains(info.page.normalised);
    PageToRead page;
    page.page = info.page;
    // Most pages are where they were asked for: their address is normalised already.
    page.finalUrl = outcome.finalUrl == info.page.url ? info.page.normalised : normaliseUrl(outcome.finalUrl);
    // A start page's scope is where it really is, after its redirects; a
    // start page is read wherever it is.
    if (isStart && !m_scopeGiven)
        addScope(outcome.finalUrl);
    if (!isHtml(outcome))
        return;
    page.follow = isStart || m_scope.containsNormalised(page.finalUrl); // else checked, not read
    if (page.follow && page.finalUrl != info.page.normalised) {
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

    // Reading a page (tokenising it, resolving and normalising its links)
    // costs more than fetching it: worker threads do it while this one goes
    // on with the transfers. When they fall behind, this thread reads too,
    // so that the bodies waiting stay few.
    if (page.follow && page.page.depth > 0)
        page.scope = m_scope; // whole once the start pages are read
    const quint64 turn = m_readsTaken++;
    if (m_readers.pending() >= MaxReadsQueued || m_bytesQueued >= MaxBytesQueued) {
        PageRead read = readBody(page);
        page.body = QByteArray();
        page.bodyHold.reset();
        readDone(turn, std::move(page), std::move(read));
        return;
    }
    PageWork work;
    work.turn = turn;
    work.bytes = page.body.size();
    work.page = std::move(page);
    m_bytesQueued += work.bytes;
    ++m_pagesInFlight; // until it is read: a layer ends with its last page read
    m_readers.add(std::move(work));
}

void SiteCrawl::readsDone()
{
    for (PageWork &work : m_readers.takeDone()) {
        m_bytesQueued -= work.bytes;
        --m_pagesInFlight;
        readDone(work.turn, std::move(work.page), std::move(work.read));
    }
    advance();
}

void SiteCrawl::readDone(quint64 turn, PageToRead page, PageRead read)
{
    // The pages' links are taken in the order the pages came, as if each
    // were read at once: the first page a link is found on stays the same.
    // Until its turn comes, a page read waits for those before it, one of
    // which is still being read (and keeps the layer from ending).
    m_readsWaiting.emplace(turn, std::make_pair(std::move(page), std::move(read)));
    while (!m_readsWaiting.empty() && m_readsWaiting.begin()->first == m_readsGiven) {
        auto next = m_readsWaiting.extract(m_readsWaiting.begin());
        ++m_readsGiven;
        pageRead(next.mapped().first, std::move(next.mapped().second));
    }
}

SiteCrawl::PageRead SiteCrawl::readBody(const PageToRead &page)
{
    std::unique_ptr<Reader> reader;
    {
        const QMutexLocker lock(&m_readerLock);
        if (!m_idleReaders.empty()) {
            reader = std::move(m_idleReaders.back());
            m_idleReaders.pop_back();
        }
    }
    if (!reader)
        reader = std::make_unique<Reader>(m_resolver);
    PageRead read = readBody(page, reader->links, page.follow, m_settings.keepAnchors);
    judge(page, read, *reader);
    const QMutexLocker lock(&m_readerLock);
    m_idleReaders.push_back(std::move(reader));
    return read;
}

SiteCrawl::PageRead SiteCrawl::readBody(const PageToRead &page, CrawlLinks &resolver, bool links, bool anchors)
{
    PageRead read;
    const QByteArray &body = page.body;
    const DocumentLinks document = readHtmlLinks(std::string_view(body.constData(), std::size_t(body.size())));
    if (anchors)
        read.anchorHashes = PageAnchors::hashesOf(document.anchors);
    if (!links)
        return read;
    resolver.startPage(page.self, resolver.resolver().baseOf(page.self, document.base));
    read.found.reserve(qsizetype(document.links.size()));
    for (const FoundLink &link : document.links) {
        Found each{resolver.resolve(link.url), link.line, link.column};
        if (anchors && each.target.kind == LinkTarget::Kind::Http && !each.target.fragment.isEmpty())
            each.withFragment = each.target.textWithFragment();
        read.found.append(std::move(each));
    }
    return read;
}

void SiteCrawl::judge(const PageToRead &page, PageRead &read, Reader &reader) const
{
    // Addresses remembered in a generation: a site's pages, a few times over.
    constexpr qsizetype Generation = 65536;
    // Only what stays so may be judged here: the scope past the start pages
    // is whole, a page settled stays settled, and a number the caller gave
    // stands for the whole run. The crawl's thread judges the rest in turn.
    for (qsizetype i = 0; i < read.found.size(); ++i) {
        Found &each = read.found[i];
        const bool web = each.target.kind == LinkTarget::Kind::Http;
        // What was learnt of the address before, where its key is its text.
        Judged *memo = nullptr;
        if (web && !m_settings.linkKey.keepsFragment(each.target)) {
            const QString &text = each.target.text;
            auto entry = reader.judged.find(text);
            if (entry == reader.judged.end()) {
                if (reader.judged.size() >= Generation) {
                    reader.judgedBefore = std::move(reader.judged);
                    reader.judged = {};
                }
                entry = reader.judged.insert(text, reader.judgedBefore.value(text));
            }
            memo = &*entry; // good until the next insert
        }
        bool candidate = false;
        if (m_settings.recurse && web) {
            // Past the start pages a link outside the scope will never be
            // read, and may be checked at once.
            if (page.scope && !page.scope->containsNormalised(each.target.text)) {
                each.outsideScope = true;
            } else if (!memo || !memo->settled) {
                const bool settled = m_frontier.settled(each.target.text);
                if (memo)
                    memo->settled = settled;
                candidate = !settled;
            }
        }
        if (candidate)
            read.candidates.push_back(i);
        if (memo && memo->known >= 0) {
            each.known = memo->known;
        } else if (m_settings.knownAs) {
            each.known = m_settings.knownAs(keyOf(each, m_settings.linkKey));
            if (memo)
                memo->known = each.known;
        }
        // Let go of here, where it was made: the crawl's thread needs only
        // the number of a known link it has no more to do with.
        if (each.known >= 0 && !each.outsideScope && !candidate)
            each.target = LinkTarget();
    }
}

void SiteCrawl::pageRead(const PageToRead &page, PageRead read)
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

void SiteCrawl::robotsDone(int job, const JobInfo &info)
{
    const CheckOutcome &outcome = m_scheduler.result(job).outcome;
    const RobotsTxt &rules = m_robots.setAnswer(info.origin, outcome);
    if (!rules.unreachable().isEmpty())
        m_robotsNotes.append(QStringLiteral("%1 (%2): no page of that site was read; --ignore-robots reads them")
                                 .arg(rules.unreachable(), RobotsStore::robotsUrlOf(info.page.url).toString()));
    if (const auto delay = rules.crawlDelay(); delay && *delay > 0)
        m_scheduler.setHostInterval(info.page.url.host(),
                                    std::min<qint64>(qint64(*delay * 1000), MaxCrawlDelayMs));
    if (m_settings.recurse && !rules.sitemaps().isEmpty()) {
        QList<Found> sitemaps;
        for (const QString &named : rules.sitemaps()) {
            const LinkTarget target = normalised(targetFromUrl(QUrl(named, QUrl::TolerantMode), named));
            sitemaps.append({target, 0, 0});
            fetchSitemap(target, 0);
        }
        emit linksFound(normaliseUrl(RobotsStore::robotsUrlOf(info.page.url)), sitemaps);
    }
    const QList<CrawlFrontier::Page> waiting = m_waiting.take(info.origin);
    m_pagesInFlight -= int(waiting.size());
    for (const CrawlFrontier::Page &page : waiting)
        dispatch(page);
}

void SiteCrawl::sitemapDone(int job, const JobInfo &info)
{
    const CheckOutcome &outcome = m_scheduler.result(job).outcome;
    if (!answeredFine(outcome))
        return; // reported as that URL's check
    readSitemapBody(info.page.normalised, outcome.body, info.level, false);
}

void SiteCrawl::readSitemapFile(const QString &path, bool sitesAreScope)
{
    if (!countSitemap())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_sitemapErrors.append(QStringLiteral("sitemap %1: %2").arg(path, file.errorString()));
        return;
    }
    // As much as a fetched one, and a byte more to see a longer one is cut.
    const QByteArray bytes = file.read(sitemapMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        m_sitemapErrors.append(QStringLiteral("sitemap %1: %2").arg(path, file.errorString()));
        return;
    }
    readSitemapBody(path, bytes, 0, sitesAreScope);
}

void SiteCrawl::readSitemapBody(const QString &where, QByteArrayView bytes, int level, bool sitesAreScope)
{
    const Sitemap sitemap = readSitemap(bytes);
    if (!sitemap.error.isEmpty())
        m_sitemapErrors.append(QStringLiteral("sitemap %1: %2").arg(where, sitemap.error));
    QSet<QString> sites;
    QList<Found> found;
    found.reserve(sitemap.locations.size());
    for (const QString &location : sitemap.locations) {
        const LinkTarget target = normalised(targetFromUrl(QUrl(location, QUrl::TolerantMode), location));
        found.append({target, 0, 0});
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
        if (sitemap.isIndex) {
            // An index lists sitemaps; an index listed by an index is not followed.
            if (level == 0)
                fetchSitemap(target, 1);
        } else if (m_settings.recurse) {
            addCandidate(target, 0);
        }
    }
    emit linksFound(where, found);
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
    return notes + m_robotsNotes + m_sitemapErrors;
}
