#pragma once

#include "core/acceptcodes.h"
#include "results/cachefile.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// The verdicts of earlier runs (--cache FILE), by normalised URL: which URLs
// need no new request in this run, how long a URL has been failing, and the
// file written back at its end with what this run learnt. The file is
// outside input: it is trusted only whole, and one that is not ours is never
// overwritten. A file of the version before is read, and written back in
// this one.
class ResultCache
{
public:
    ResultCache(const QString &path, qint64 maxAgeSeconds, const QDateTime &now);

    // Reads the file. A missing file is an empty cache. A damaged one, one of
    // another version, or one that cannot be read is not used; a file that is
    // not a cache at all is not used and not written either. Returns the
    // warning for the user in those cases, else an empty string.
    QString load();

    // The verdict for the normalised URL that may stand in for a check: a
    // fine one, young enough, whose status `accepted` still counts as fine.
    std::optional<CacheEntry> reusable(const QString &url, const AcceptCodes &accepted) const;

    // What a check of a URL came to.
    struct Checked
    {
        bool fine = false;
        bool transient = false; // a failure that may pass later (isTransientFailure())
        int status = 0;         // 0 without an answer
    };
    // What a check found now, in place of what the file said of the URL;
    // a failure carries on the URL's failures in earlier runs (if its
    // history is young enough to be kept). Returns the URL's entry as it
    // now stands.
    CacheEntry record(const QString &url, const Checked &check, const QDateTime &checkedAt);

    // Replaces the file in one step with every entry still worth keeping
    // (cacheEntryKept()), in URL order. Returns why it could not, else an
    // empty string (the old file then stays as it was); writes nothing when
    // the file was found to be foreign.
    QString save() const;

private:
    QString m_path;
    qint64 m_maxAgeSeconds;
    QDateTime m_now;
    QHash<QString, CacheEntry> m_entries; // of earlier runs, less those checked in this one
    // This run's, each with the history of earlier runs it carried on, so
    // that a URL recorded twice (two ways of writing it) counts one run.
    struct Recorded
    {
        CacheEntry entry;
        std::optional<CacheEntry> earlier;
    };
    QHash<QString, Recorded> m_recorded;
    bool m_foreign = false;
};
