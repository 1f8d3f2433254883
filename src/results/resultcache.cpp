#include "results/resultcache.h"

#include "core/outputfile.h"

#include <QFile>

#include <algorithm>

ResultCache::ResultCache(const QString &path, qint64 maxAgeSeconds, const QDateTime &now)
    : m_path(path)
    , m_maxAgeSeconds(maxAgeSeconds)
    , m_now(now)
{
}

QString ResultCache::load()
{
    QFile file(m_path);
    if (!file.exists())
        return {}; // the first run: written at the end
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the cache %1 is not used: %2").arg(m_path, file.errorString());
    // One byte over the limit is enough to tell a file that is too large.
    const QByteArray bytes = file.read(cacheMaxBytes + 1);
    // A file that does not start like one of ours may be anything the user
    // named by mistake: it is neither trusted nor replaced. An empty one
    // holds nothing to lose.
    if (!bytes.isEmpty() && !bytes.startsWith("korvel-check cache ")) {
        m_foreign = true;
        return QStringLiteral("%1 is not a korvel-check cache file: it is not used, and not written")
            .arg(m_path);
    }
    if (bytes.isEmpty())
        return {};
    const CacheRead read = readCacheFile(bytes);
    if (!read.error.isEmpty())
        return QStringLiteral("the cache %1 is not used: %2; it is written anew at the end").arg(m_path, read.error);
    m_entries.reserve(read.entries.size());
    for (const CacheEntry &entry : read.entries)
        m_entries.insert(entry.url, entry);
    return {};
}

std::optional<CacheEntry> ResultCache::reusable(const QString &url, const AcceptCodes &accepted) const
{
    const auto found = m_entries.constFind(url);
    // The status is asked again: a run may accept less than the one that
    // wrote the verdict.
    if (found == m_entries.cend() || !cacheEntryReusable(*found, m_now, m_maxAgeSeconds)
        || !accepted.accepts(found->status))
        return std::nullopt;
    return *found;
}

void ResultCache::record(const QString &url, bool fine, int status, const QDateTime &checkedAt)
{
    if (url.isEmpty())
        return;
    m_entries.insert(url, CacheEntry{url, fine ? CacheEntry::Verdict::Ok : CacheEntry::Verdict::Broken, status,
                                     checkedAt.toUTC()});
}

QString ResultCache::save() const
{
    if (m_foreign)
        return {};
    // What is older than the maximum age would never be used again at it;
    // dropping it keeps the file as large as the URLs lately checked.
    const QDateTime now = std::max(m_now, QDateTime::currentDateTimeUtc());
    QList<CacheEntry> kept;
    kept.reserve(m_entries.size());
    for (const CacheEntry &entry : m_entries) {
        const qint64 age = entry.checkedAt.secsTo(now);
        if (age >= 0 && age <= m_maxAgeSeconds)
            kept.append(entry);
    }
    // In URL order, so that the file of one run compares with the next.
    std::sort(kept.begin(), kept.end(), [](const CacheEntry &a, const CacheEntry &b) { return a.url < b.url; });
    const QString failure = OutputFile::writeWhole(m_path, writeCacheFile(kept));
    if (!failure.isEmpty())
        return QStringLiteral("cannot write the cache %1: %2").arg(m_path, failure);
    return {};
}
