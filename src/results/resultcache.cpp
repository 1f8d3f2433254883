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
    // This run's verdict first: another way of writing a URL checked already.
    const auto recorded = m_recorded.constFind(url);
    const CacheEntry *found = nullptr;
    if (recorded != m_recorded.cend())
        found = &recorded->entry;
    else if (const auto earlier = m_entries.constFind(url); earlier != m_entries.cend())
        found = &*earlier;
    // The status is asked again: a run may accept less than the one that
    // wrote the verdict.
    // This run's own are checked after its start; an earlier run's from
    // after it is not trusted.
    const QDateTime now = found && recorded != m_recorded.cend() ? std::max(m_now, found->checkedAt) : m_now;
    if (!found || !cacheEntryReusable(*found, now, m_maxAgeSeconds)
        || !accepted.accepts(found->status))
        return std::nullopt;
    return *found;
}

CacheEntry ResultCache::record(const QString &url, const Checked &check, const QDateTime &checkedAt)
{
    if (url.isEmpty())
        return {};
    std::optional<CacheEntry> earlier;
    if (const auto recorded = m_recorded.constFind(url); recorded != m_recorded.cend())
        earlier = recorded->earlier;
    else if (const auto found = m_entries.constFind(url); found != m_entries.cend()) {
        if (cacheEntryKept(*found, m_now, m_maxAgeSeconds))
            earlier = *found;
        m_entries.erase(found);
    }
    CacheEntry entry;
    entry.url = url;
    entry.verdict = check.fine ? CacheEntry::Verdict::Ok : CacheEntry::Verdict::Broken;
    entry.status = check.status;
    entry.checkedAt = checkedAt.toUTC();
    if (!check.fine) {
        const bool failedBefore = earlier && earlier->verdict == CacheEntry::Verdict::Broken;
        entry.failingSince = failedBefore && earlier->failingSince.isValid() ? earlier->failingSince : entry.checkedAt;
        // A failure that is no accident (a 404) starts the count again.
        entry.transientFailures =
            check.transient ? std::min((failedBefore ? earlier->transientFailures : 0) + 1, cacheMaxFailures) : 0;
    }
    m_recorded.insert(url, Recorded{entry, earlier});
    return entry;
}

QString ResultCache::save() const
{
    if (m_foreign)
        return {};
    // What is past its keeping would never be used again; dropping it
    // keeps the file as large as the URLs lately checked.
    const QDateTime now = std::max(m_now, QDateTime::currentDateTimeUtc());
    QList<CacheEntry> kept;
    kept.reserve(m_entries.size() + m_recorded.size());
    for (const CacheEntry &entry : m_entries) {
        if (cacheEntryKept(entry, now, m_maxAgeSeconds))
            kept.append(entry);
    }
    for (const Recorded &recorded : m_recorded) {
        if (cacheEntryKept(recorded.entry, now, m_maxAgeSeconds))
            kept.append(recorded.entry);
    }
    // In URL order, so that the file of one run compares with the next.
    std::sort(kept.begin(), kept.end(), [](const CacheEntry &a, const CacheEntry &b) { return a.url < b.url; });
    const QString failure = OutputFile::writeWhole(m_path, writeCacheFile(kept));
    if (!failure.isEmpty())
        return QStringLiteral("cannot write the cache %1: %2").arg(m_path, failure);
    return {};
}
