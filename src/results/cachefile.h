#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

// What --cache FILE keeps between runs: one verdict per normalised URL, and
// the history of its failures.
struct CacheEntry
{
    enum class Verdict { Ok, Broken };

    QString url; // normalised, see normaliseUrl()
    Verdict verdict = Verdict::Ok;
    int status = 0; // the HTTP status, 0 when there was no answer
    QDateTime checkedAt; // UTC, whole seconds
    // A broken one's: the runs in a row, up to this one, whose check failed
    // in a way that may pass later (isTransientFailure()), and when the
    // first check of the failures in a row was, whatever their kind. None
    // for a fine one.
    int transientFailures = 0;
    QDateTime failingSince;
};

struct CacheRead
{
    QList<CacheEntry> entries;
    QString error; // empty when the file was read; else why it was refused
    int version = 0; // of the file read: 1 is migrated, its broken URLs failing since their check
};

// The largest cache file that is read; a larger one is refused.
constexpr qsizetype cacheMaxBytes = 256 * 1024 * 1024;
// How long a URL's history of failures is kept, whatever the age of the
// verdicts that are reused (--max-cache-age).
constexpr qint64 cacheHistorySeconds = 30 * 24 * 60 * 60;
// The most failures in a row a file counts.
constexpr int cacheMaxFailures = 9999;

// Reads a cache file's bytes, of this version or the one before. The file
// is trusted only whole: a foreign or damaged file (wrong first line,
// unknown version, any line that does not read or whose history does not
// hold together, over cacheMaxBytes) gives no entries and an error saying
// why and where.
CacheRead readCacheFile(QByteArrayView bytes);

// The bytes of a cache file holding `entries`, in this version (the caller
// replaces the file in one step). Entries that could not be read back (an
// empty URL, one with white space or control characters, no time) are left
// out; a fine one is written without history, a broken one failing since
// its check at the latest.
QByteArray writeCacheFile(const QList<CacheEntry> &entries);

// Whether a cached verdict may stand in for a new check at `now`: only a fine
// one, checked no more than `maxAgeSeconds` before `now` (and not after it).
bool cacheEntryReusable(const CacheEntry &entry, const QDateTime &now, qint64 maxAgeSeconds);

// Whether an entry is still worth keeping at `now`: a verdict up to
// `maxAgeSeconds` old, a broken one's history up to cacheHistorySeconds
// (none from the future).
bool cacheEntryKept(const CacheEntry &entry, const QDateTime &now, qint64 maxAgeSeconds);
