#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// What a sitemap file holds: the <loc> URLs of a <urlset>, or those of the
// sitemaps a <sitemapindex> lists.
struct Sitemap
{
    bool isIndex = false;
    QStringList locations; // as written, trimmed, in file order
    bool truncated = false; // a limit cut the reading short
    QString error; // empty when the whole file was read as a sitemap
};

// The limits sitemaps.org sets on one file.
constexpr qsizetype sitemapMaxUrls = 50000;
constexpr qsizetype sitemapMaxBytes = 50 * 1024 * 1024;

// Reads sitemap or sitemap index XML, gzip-compressed or not (recognised by
// its magic bytes, not by a name). At most sitemapMaxUrls locations and
// sitemapMaxBytes of XML (after inflating) are read; what lies beyond is cut,
// and memory stays flat whatever the compression ratio. A DTD is refused, so
// no entity is ever expanded. On bad input, `error` says what is wrong and
// the locations read before it are kept.
Sitemap readSitemap(QByteArrayView bytes);
