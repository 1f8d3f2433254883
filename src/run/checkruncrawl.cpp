// The parts of CheckRun that crawl sites and check web pages' fragments.
#include "run/checkrun.h"

#include "results/missingfragment.h"

#include "schedule/checkscheduler.h"
#include "crawl/crawlscope.h"
#include "html/htmllinks.h"
#include "crawl/robotsstore.h"
#include "url/urlnormal.h"

#include <QFile>
#include <QFileInfo>

bool CheckRun::prepareCrawl(QString *error)
{
    if (!m_options.scopes.isEmpty() && !CrawlScope::fromPrefixes(m_options.scopes, error))
        return false;
    // A --sitemap is a URL with a scheme (unless a file has that name), as
    // a URL argument is, or a local file; a name is never guessed to be a host.
    QList<LinkTarget> sitemaps;
    QStringList sitemapUrls;
    QStringList sitemapFiles;
    for (const QString &sitemap : std::as_const(m_options.sitemaps)) {
        QString path = sitemap;
        if (!urlSchemeOf(sitemap).isEmpty() && !QFileInfo::exists(sitemap)) {
            const LinkTarget target = SiteCrawl::normalised(targetFromArgument(sitemap));
            if (target.kind == LinkTarget::Kind::Http) {
                sitemaps.append(target);
                sitemapUrls.append(sitemap);
                continue;
            }
            if (target.kind != LinkTarget::Kind::File) {
                *error = QStringLiteral("not a usable sitemap address: %1").arg(sitemap);
                return false;
            }
            path = target.url.toLocalFile();
        }
        const QFileInfo info(path);
        if (info.isDir()) {
            *error = QStringLiteral("'%1' is a folder, not a sitemap (--sitemap takes a sitemap's URL or file)").arg(sitemap);
            return false;
        }
        if (!info.isFile()) {
            *error = QStringLiteral("'%1' is no sitemap file or URL (a URL needs its scheme, such as https://)").arg(sitemap);
            return false;
        }
        if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read sitemap %1: %2").arg(sitemap, file.errorString());
            return false;
        }
        sitemapFiles.append(path);
    }

    // URL arguments are the start points: never excluded, and with
    // --recurse the pages the crawl starts from.
    for (Segment &segment : m_segments) {
        if (segment.webPage) {
            m_startKeys.insert(m_targets.at(segment.items.first().target).key()); // --page: asked for its links
            continue;
        }
        if (segment.sourceName != u"argument")
            continue;
        for (Item &item : segment.items) {
            LinkTarget target = m_targets.at(item.target);
            if (m_options.recurse && target.kind == LinkTarget::Kind::Http) {
                target = SiteCrawl::normalised(target);
                item.target = addTarget(target);
                m_crawlStarts.append(target);
            }
            m_startKeys.insert(target.key());
        }
    }
    if (!m_options.recurse && sitemaps.isEmpty() && sitemapFiles.isEmpty())
        return true;

    Segment given;
    given.sourceName = QStringLiteral("argument");
    for (const LinkTarget &sitemap : std::as_const(sitemaps)) {
        given.items.append({addTarget(sitemap), 0, 0});
        m_startKeys.insert(sitemap.key());
    }
    if (!given.items.isEmpty())
        m_segments.append(given);

    SiteCrawl::Settings settings;
    settings.recurse = m_options.recurse;
    settings.scopes = m_options.scopes;
    if (m_filter)
        settings.filter = *m_filter;
    settings.limits.maxDepth = m_options.maxDepth;
    settings.limits.maxPages = m_options.maxPages;
    settings.robots = !m_options.ignoreRobots;
    settings.productToken = RobotsStore::productTokenOf(m_options.userAgent);
    settings.sitemaps = sitemapUrls;
    settings.sitemapFiles = sitemapFiles;
    settings.keepAnchors = m_options.checkFragments;
    settings.pageLimit = PageBodyLimit;
    // Asked on the threads that read pages: the index is theirs to read too.
    settings.linkKey = m_linkKey;
    settings.knownAs = [this](const QString &key) { return m_index.value(key); };
    m_crawl = new SiteCrawl(settings, *m_scheduler, *m_resolver, m_pageAnchors, this);
    connect(m_crawl, &SiteCrawl::linksFound, this, &CheckRun::crawlLinks);
    connect(m_crawl, &SiteCrawl::finished, this, &CheckRun::crawlFinished);
    return true;
}

void CheckRun::startCrawl()
{
    if (!m_crawl || m_options.offline)
        return;
    ++m_pagesLeft; // the crawl counts as one page, done when it ends
    m_crawl->start(m_crawlStarts);
}

QString CheckRun::crawlKey(const SiteCrawl::Found &link) const
{
    return SiteCrawl::keyOf(link, m_linkKey);
}

void CheckRun::crawlLinks(const QString &where, const QList<SiteCrawl::Found> &links)
{
    m_crawlPages.append({where, m_crawlItems.size()});
    // A web URL the crawl found is kept as its text, parsed again if it is
    // checked apart (a site has millions); one that --shard needs parsed, or
    // whose login the text leaves out, is kept whole.
    const bool parsedKept = m_options.shard.has_value();
    // Most links were found known where their page was read; the others'
    // keys are looked up together (see TargetIndex::values()).
    QList<QString> keys;
    for (const SiteCrawl::Found &link : links) {
        if (link.known < 0)
            keys.append(crawlKey(link));
    }
    std::vector<int> known(std::size_t(keys.size()));
    if (!keys.isEmpty())
        m_index.values(std::span<const QString>(keys.constData(), std::size_t(keys.size())), known);
    std::size_t next = 0;
    for (qsizetype i = 0; i < links.size(); ++i) {
        const SiteCrawl::Found &link = links.at(i);
        int target = link.known;
        if (target < 0) {
            const QString &key = keys.at(qsizetype(next));
            target = known[next++]; // -1 also for one new to the run earlier on this page
            if (target < 0 && !parsedKept && link.target.kind == LinkTarget::Kind::Http) {
                LinkTarget unparsed = link.target;
                unparsed.url = CrawlFrontier::urlToKeep(link.target.url);
                target = addTarget(unparsed, key);
            } else if (target < 0) {
                target = addTarget(link.target, key);
            }
        }
        m_crawlItems.append({target, link.line, link.column});
        // Checked while the crawl goes on. Not where fragments are checked:
        // a later link with a #name would need the page itself.
        if (link.outsideScope && !m_options.checkFragments && !m_jobByKey.contains(link.target.key())
            && skipReasonOf(link.target).isEmpty() && !m_reused.contains(link.target.key())
            && !reuseCached(link.target))
            m_earlyJobs.insert(addCheck(link.target, false));
    }
}

void CheckRun::crawlFinished()
{
    // The pages read and the sitemaps are those URLs' checks (see jobOf()).
    m_crawlJobsKnown = true;
    if (--m_pagesLeft == 0)
        buildEntries();
}

QString CheckRun::skipReasonOf(const LinkTarget &target)
{
    const QString key = target.key();
    const auto known = m_skipReasons.constFind(key);
    if (known != m_skipReasons.cend())
        return *known;
    QString reason;
    if (m_crawl)
        reason = m_crawl->skipReason(key);
    if (reason.isEmpty() && m_filter && !m_startKeys.contains(key))
        reason = m_filter->skipReason(normaliseUrl(urlOf(target)));
    if (!reason.isEmpty())
        m_skipReasons.insert(key, reason);
    return reason;
}

bool CheckRun::needsAnchors(const LinkTarget &target) const
{
    return m_options.checkFragments && target.kind == LinkTarget::Kind::Http && !target.fragment.isEmpty()
           && !m_pageAnchors.hasPage(target.key());
}

bool CheckRun::knownFine(const LinkTarget &target) const
{
    if (target.kind != LinkTarget::Kind::Http || (m_options.checkFragments && !target.fragment.isEmpty()))
        return false;
    const int job = jobOf(target.key());
    if (job < 0 || !m_scheduler->isDone(job))
        return false;
    if (m_crawlChecks.has(job))
        return m_crawlChecks.answeredFine(job);
    const CheckOutcome &outcome = m_scheduler->result(job).outcome;
    return outcome.answered && outcome.error.isEmpty() && outcome.status >= 200 && outcome.status <= 299;
}

int CheckRun::addCheck(const LinkTarget &target, bool forAnchors)
{
    const int job = addJob(target, forAnchors ? PageBodyLimit : 0, forAnchors);
    if (forAnchors)
        m_anchorJobs.insert(job, target.key());
    return job;
}

bool CheckRun::readAnchorPage(int job)
{
    const auto found = m_anchorJobs.constFind(job);
    if (found == m_anchorJobs.cend())
        return false;
    const CheckOutcome &outcome = m_scheduler->result(job).outcome;
    if (outcome.answered && outcome.status >= 200 && outcome.status <= 299 && SiteCrawl::isHtml(outcome)) {
        const QByteArray &body = outcome.body;
        const DocumentLinks links = readHtmlLinks(std::string_view(body.constData(), std::size_t(body.size())));
        m_pageAnchors.addPage(*found, links.anchors);
    }
    m_scheduler->releaseBody(job);
    m_anchorJobs.erase(found);
    return true;
}

void CheckRun::checkFragment(const LinkTarget &target, CheckResult &result) const
{
    if (!m_options.checkFragments || target.kind != LinkTarget::Kind::Http || target.fragment.isEmpty()
        || result.verdict != CheckResult::Verdict::Ok)
        return;
    // A page that is not HTML (or was not read) has nothing to judge by.
    if (m_pageAnchors.find(target.key(), target.fragment) != PageAnchors::Match::Missing)
        return;
    result.verdict = CheckResult::Verdict::Broken;
    result.detail = fragmentNotFound(target.fragment);
}

int CheckRun::pagesRead() const
{
    return m_webPagesRead + (m_crawl ? m_crawl->pagesRead() : 0);
}

qint64 CheckRun::requestCount() const
{
    return m_scheduler ? m_scheduler->requestCount() : 0;
}

QStringList CheckRun::crawlNotes() const
{
    return m_crawl ? m_crawl->notes() : QStringList();
}
