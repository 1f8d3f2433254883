// Sitemap reading, plain and gzip. Properties: any bytes read without harm;
// the limits hold; every location kept is trimmed text within the length
// sitemaps.org allows; a cut always says why.

#include "fuzzcheck.h"
#include "crawl/sitemapreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Sitemap sitemap = readSitemap(bytes);
    FUZZ_CHECK(sitemap.locations.size() <= sitemapMaxUrls);
    for (const QString &location : sitemap.locations) {
        FUZZ_CHECK(!location.isEmpty());
        FUZZ_CHECK(location.size() <= 2048);
        FUZZ_CHECK(location.trimmed() == location);
    }
    if (sitemap.truncated)
        FUZZ_CHECK(!sitemap.error.isEmpty());
    return 0;
}
