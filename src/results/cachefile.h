#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

// What --cache FILE keeps between runs: one verdict per normalised URL.
struct CacheEntry
{
    enum class Verdict { Ok, Broken };

    QString url; // normalised, see normaliseUrl()
    Verdict verdict = Verdict::Ok;
    int status = 0; // the HTTP status, 0 when there was no answer
    QDateTime checkedAt; // UTC, whole seconds
};

struct CacheRead
{
    QList<CacheEntry> entries;
    QString error; // empty when the file was read; else why it was refused
};

// The largest cache file that is read; a larger one is refused.
constexpr qsizetype cacheMaxBytes = 256 * 1024 * 1024;

// Reads a cache file's bytes. The file is trusted only whole: a foreign or
// damaged file (wrong first line, unknown version, any line that does not
// read, over cacheMaxBytes) gives no entries and an error saying why and
// where.
CacheRead readCacheFile(QByteArrayView bytes);

// The bytes of a cache file holding `entries` (the caller replaces the file
// in one step). Entries that could not be read back (an empty URL, one with
// white space or control characters, no time) are left out.
QByteArray writeCacheFile(const QList<CacheEntry> &entries);

// Whether a cached verdict may stand in for a new check at `now`: only a fine
// one, checked no more than `maxAgeSeconds` before `now` (and not after it).
bool cacheEntryReusable(const CacheEntry &entry, const QDateTime &now, qint64 maxAgeSeconds);
