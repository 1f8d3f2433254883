#include "crawl/sitemapfeed.h"

#include "core/acceptcodes.h"
#include "crawl/crawlurl.h"
#include "crawl/sitemapreader.h"
#include "schedule/checkscheduler.h"

#include <QFile>

SitemapFeed::SitemapFeed(CheckScheduler &scheduler)
    : m_scheduler(scheduler)
{
}

bool SitemapFeed::count()
{
    if (m_count >= MaxSitemaps) {
        if (m_count++ == MaxSitemaps)
            m_errors.append(QStringLiteral("more than %1 sitemaps: the others are not read").arg(MaxSitemaps));
        return false;
    }
    ++m_count;
    return true;
}

int SitemapFeed::fetch(const LinkTarget &sitemap, int level)
{
    if (!count())
        return -1;
    // A byte past the limit, so that the reader sees a longer one is cut.
    // Its URLs are the crawl's start: no second chance at the end.
    const int job = m_scheduler.add(sitemap.url, sitemapMaxBytes + 1, false, CheckScheduler::Chances::One);
    m_jobs.insert(job, {sitemap.text, level});
    return job;
}

bool SitemapFeed::jobChecked(int job, std::optional<Listed> *listed)
{
    const auto found = m_jobs.constFind(job);
    if (found == m_jobs.cend())
        return false;
    const Asked asked = *found;
    m_jobs.erase(found);
    const CheckOutcome &outcome = m_scheduler.result(job).outcome;
    // One that does not answer is reported as that URL's check.
    if (AcceptCodes::successful().isFine(outcome.answered, !outcome.error.isEmpty(), outcome.status))
        *listed = read(asked.where, outcome.body, asked.level);
    return true;
}

std::optional<SitemapFeed::Listed> SitemapFeed::readFile(const QString &path)
{
    if (!count())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errors.append(QStringLiteral("sitemap %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // As much as a fetched one, and a byte more to see a longer one is cut.
    const QByteArray bytes = file.read(sitemapMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        m_errors.append(QStringLiteral("sitemap %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return read(path, bytes, 0);
}

SitemapFeed::Listed SitemapFeed::read(const QString &where, QByteArrayView bytes, int level)
{
    const Sitemap sitemap = readSitemap(bytes);
    if (!sitemap.error.isEmpty())
        m_errors.append(QStringLiteral("sitemap %1: %2").arg(where, sitemap.error));
    Listed listed;
    listed.where = where;
    listed.isIndex = sitemap.isIndex;
    listed.followIndex = sitemap.isIndex && level == 0;
    listed.found.reserve(sitemap.locations.size());
    for (const QString &location : sitemap.locations)
        listed.found.append({normalisedTarget(targetFromUrl(QUrl(location, QUrl::TolerantMode), location)), 0, 0});
    return listed;
}
