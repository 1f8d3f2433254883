// The parts of CheckRun that crawl sites (--recurse, --sitemap).
#include "run/checkrun.h"

#include "core/messagetext.h"
#include "crawl/crawlfrontier.h"
#include "crawl/crawlurl.h"
#include "crawl/crawlscope.h"
#include "crawl/robotsstore.h"
#include "inputs/inputcollector.h"
#include "schedule/checkscheduler.h"

#include <algorithm>

namespace {

// --recurse with nothing to start from would check the inputs and crawl
// nothing: a mistake, said with what was given instead.
QString noCrawlStart(const QList<InputArgument> &inputs)
{
    constexpr qsizetype Named = 3;
    QStringList given;
    for (const InputArgument &input : inputs.first(std::min(Named, inputs.size()))) {
        const QString value = quotedForMessage(input.text);
        switch (input.kind) {
        case InputArgument::Kind::Url: given.append(value); break;
        case InputArgument::Kind::UrlFile: given.append(QStringLiteral("--file ") + value); break;
        case InputArgument::Kind::Page: given.append(QStringLiteral("--page ") + value); break;
        }
    }
    if (inputs.size() > Named)
        given.append(QStringLiteral("%1 more").arg(inputs.size() - Named));
    QString list = given.join(QStringLiteral(", "));
    if (given.size() > 1)
        list = given.first(given.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + given.last();
    return QStringLiteral("--recurse has no web URL to start from: it starts from http:// and https:// arguments "
                          "and --sitemap, not from %1")
        .arg(list);
}

} // namespace

bool CheckRun::prepareCrawl(QString *error)
{
    if (!m_options.scopes.isEmpty() && !CrawlScope::fromPrefixes(m_options.scopes, error))
        return false;
    const CollectedSitemaps sitemaps = collectSitemaps(m_options.sitemaps);
    if (!sitemaps.error.isEmpty()) {
        *error = sitemaps.error;
        return false;
    }

    // URL arguments are the start points: never excluded, and with
    // --recurse the pages the crawl starts from.
    for (LinkPlaces::Segment &segment : m_places.segments()) {
        if (segment.webPage) {
            m_skips.exempt(m_targets.at(segment.items.first().target).key()); // --page: asked for its links
            continue;
        }
        if (segment.sourceName != u"argument")
            continue;
        for (LinkPlaces::Item &item : segment.items) {
            LinkTarget target = m_targets.at(item.target);
            if (m_options.recurse && target.kind == LinkTarget::Kind::Http) {
                target = normalisedTarget(target);
                item.target = m_targets.add(target);
                m_crawlStarts.append(target);
            }
            m_skips.exempt(target.key());
        }
    }
    if (!m_options.recurse && sitemaps.urls.isEmpty() && sitemaps.files.isEmpty())
        return true;
    if (m_crawlStarts.isEmpty() && sitemaps.urls.isEmpty() && sitemaps.files.isEmpty()) {
        *error = noCrawlStart(m_options.inputs);
        return false;
    }

    LinkPlaces::Segment given;
    given.sourceName = QStringLiteral("argument");
    for (const QString &url : sitemaps.urls) {
        const LinkTarget sitemap = normalisedTarget(targetFromArgument(url));
        given.items.append({m_targets.add(sitemap), 0, 0});
        m_skips.exempt(sitemap.key());
    }
    if (!given.items.isEmpty())
        m_places.segments().append(given);

    SiteCrawl::Settings settings;
    settings.recurse = m_options.recurse;
    settings.scopes = m_options.scopes;
    if (m_skips.filter())
        settings.filter = *m_skips.filter();
    settings.limits.maxDepth = m_options.maxDepth;
    settings.limits.maxPages = m_options.maxPages;
    settings.robots = !m_options.ignoreRobots;
    settings.productToken = RobotsStore::productTokenOf(m_options.userAgent);
    settings.sitemaps = sitemaps.urls;
    settings.sitemapFiles = sitemaps.files;
    settings.keepAnchors = m_options.checkFragments;
    settings.pageLimit = WebChecker::PageBodyLimit;
    // Asked on the threads that read pages: the index is theirs to read too.
    settings.linkKey = m_targets.linkKey();
    settings.knownAs = [this](const QString &key) { return m_targets.index().value(key); };
    m_crawl = new SiteCrawl(settings, *m_scheduler, *m_resolver, m_checkers->web().pageAnchors(), this);
    m_skips.setCrawl(m_crawl);
    m_checkers->web().setCrawl(m_crawl);
    connect(m_crawl, &SiteCrawl::linksFound, this, &CheckRun::crawlLinks);
    connect(m_crawl, &SiteCrawl::finished, this, &CheckRun::crawlFinished);
    return true;
}

void CheckRun::startCrawl()
{
    if (!m_crawl || m_options.offline)
        return;
    ++m_pagesLeft; // the crawl counts as one page, done when it ends
    m_crawlRunning = true;
    m_crawl->start(m_crawlStarts);
}

void CheckRun::crawlLinks(const QString &where, const QList<SiteCrawl::Found> &links)
{
    m_places.startCrawlPage(where);
    // A web URL the crawl found is kept as its text, parsed again if it is
    // checked apart (a site has millions); one that --shard needs parsed, or
    // whose login the text leaves out, is kept whole.
    const bool parsedKept = m_options.shard.has_value();
    // Most links were found known where their page was read; the others'
    // keys are looked up together (see TargetIndex::values()).
    QList<QString> keys;
    for (const SiteCrawl::Found &link : links) {
        if (link.known < 0)
            keys.append(link.keyIn(m_targets.linkKey()));
    }
    std::vector<int> known(std::size_t(keys.size()));
    if (!keys.isEmpty())
        m_targets.index().values(std::span<const QString>(keys.constData(), std::size_t(keys.size())), known);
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
                target = m_targets.add(unparsed, key);
            } else if (target < 0) {
                target = m_targets.add(link.target, key);
            }
        }
        m_places.addCrawlLink({target, link.line, link.column});
        if (link.outsideScope)
            m_checkers->web().checkEarly(link.target); // checked while the crawl goes on
    }
}

void CheckRun::crawlFinished()
{
    // The pages read and the sitemaps are those URLs' checks.
    m_crawlRunning = false;
    m_checkers->web().crawlEnded();
    // Stopped: the --page pages not read yet are not waited for.
    if ((--m_pagesLeft == 0 || m_graceOver) && !m_entriesBuilt)
        buildEntries();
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
