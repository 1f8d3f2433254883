// Cache file reading, of this version and the one before. Properties: any
// bytes read without harm; a refused file gives no entries; a broken URL's
// history holds together (failing since no later than its check, a fine one
// without any); what is read, written again, reads back the same, in this
// version.

#include "results/cachefile.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const CacheRead read = readCacheFile(bytes);
    if (!read.error.isEmpty()) {
        FUZZ_CHECK(read.entries.isEmpty());
        return 0;
    }
    for (const CacheEntry &entry : read.entries) {
        const bool broken = entry.verdict == CacheEntry::Verdict::Broken;
        FUZZ_CHECK(broken ? entry.failingSince.isValid() && entry.failingSince <= entry.checkedAt
                          : !entry.failingSince.isValid() && entry.transientFailures == 0);
        FUZZ_CHECK(entry.transientFailures >= 0 && entry.transientFailures <= cacheMaxFailures);
    }
    const CacheRead again = readCacheFile(writeCacheFile(read.entries));
    FUZZ_CHECK(again.error.isEmpty());
    FUZZ_CHECK(again.version == 2);
    FUZZ_CHECK(again.entries.size() == read.entries.size());
    for (qsizetype i = 0; i < read.entries.size(); ++i) {
        FUZZ_CHECK(again.entries[i].url == read.entries[i].url);
        FUZZ_CHECK(again.entries[i].verdict == read.entries[i].verdict);
        FUZZ_CHECK(again.entries[i].status == read.entries[i].status);
        FUZZ_CHECK(again.entries[i].checkedAt == read.entries[i].checkedAt);
        FUZZ_CHECK(again.entries[i].transientFailures == read.entries[i].transientFailures);
        FUZZ_CHECK(again.entries[i].failingSince == read.entries[i].failingSince);
    }
    return 0;
}
