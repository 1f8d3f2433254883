// Cache file reading. Properties: any bytes read without harm; a refused
// file gives no entries; what is read, written again, reads back the same.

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
    const CacheRead again = readCacheFile(writeCacheFile(read.entries));
    FUZZ_CHECK(again.error.isEmpty());
    FUZZ_CHECK(again.entries.size() == read.entries.size());
    for (qsizetype i = 0; i < read.entries.size(); ++i) {
        FUZZ_CHECK(again.entries[i].url == read.entries[i].url);
        FUZZ_CHECK(again.entries[i].verdict == read.entries[i].verdict);
        FUZZ_CHECK(again.entries[i].status == read.entries[i].status);
        FUZZ_CHECK(again.entries[i].checkedAt == read.entries[i].checkedAt);
    }
    return 0;
}
