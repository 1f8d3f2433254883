#include "crawl/sitemapreader.h"

#include <QTest>

#include <zlib.h>

// Sitemap and sitemap index files, plain and gzip-compressed, well-formed
// and hostile.
class TestSitemapReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void readsGzip();
    void reportsDamagedGzip_data();
    void reportsDamagedGzip();
    void cutsAtUrlLimit();
    void cutsGzipBomb();
    void cutsOversizedPlainFile();
};

namespace {

// gzip of `parts` repeated `times`, compressed piece by piece so a large
// input is never whole in memory.
QByteArray gzip(const QByteArray &head, const QByteArray &part, int times, const QByteArray &tail)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    const auto push = [&](const QByteArray &in, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
        stream.avail_in = uInt(in.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    push(head, Z_NO_FLUSH);
    for (int i = 0; i < times; ++i)
        push(part, Z_NO_FLUSH);
    push(tail, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

QByteArray gzip(const QByteArray &whole)
{
    return gzip(whole, {}, 0, {});
}

const QByteArray urlset = R"(<?xml version="1.0" encoding="UTF-8"?>
<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">
  <url><loc>https://h/</loc><lastmod>2026-01-01</lastmod></url>
  <url>
    <loc>
      https://h/a?x=1&amp;y=2
    </loc>
  </url>
</urlset>
)";

} // namespace

void TestSitemapReader::reads_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("isIndex");
    QTest::addColumn<QStringList>("locations");
    QTest::addColumn<QString>("error");

    QTest::newRow("urlset") << urlset << false << QStringList{"https://h/", "https://h/a?x=1&y=2"} << "";
    QTest::newRow("sitemap index")
        << QByteArray(R"(<sitemapindex xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">
             <sitemap><loc>https://h/s1.xml.gz</loc><lastmod>2026-01-01</lastmod></sitemap>
             <sitemap><loc>https://h/s2.xml</loc></sitemap></sitemapindex>)")
        << true << QStringList{"https://h/s1.xml.gz", "https://h/s2.xml"} << "";
    QTest::newRow("no namespace") << QByteArray("<urlset><url><loc>https://h/</loc></url></urlset>") << false
                                  << QStringList{"https://h/"} << "";
    QTest::newRow("CDATA location") << QByteArray("<urlset><url><loc><![CDATA[https://h/?a&b]]></loc></url></urlset>")
                                    << false << QStringList{"https://h/?a&b"} << "";
    QTest::newRow("loc in the wrong place ignored")
        << QByteArray("<urlset><loc>https://h/top</loc><url><x><loc>https://h/deep</loc></x></url></urlset>")
        << false << QStringList{} << "";
    QTest::newRow("empty loc skipped") << QByteArray("<urlset><url><loc> </loc></url></urlset>") << false
                                       << QStringList{} << "";
    QTest::newRow("overlong loc skipped")
        << QByteArray("<urlset><url><loc>https://h/" + QByteArray(3000, 'a') + "</loc></url></urlset>") << false
        << QStringList{} << "";
    QTest::newRow("empty urlset") << QByteArray("<urlset/>") << false << QStringList{} << "";
    QTest::newRow("other root") << QByteArray("<html><body/></html>") << false << QStringList{}
                                << "root element is <html>";
    QTest::newRow("empty file") << QByteArray() << false << QStringList{} << "no XML element";
    QTest::newRow("text, not XML") << QByteArray("https://h/a\nhttps://h/b\n") << false << QStringList{}
                                   << "not well-formed XML at line 1";
    QTest::newRow("cut short keeps what came first")
        << QByteArray("<urlset><url><loc>https://h/1</loc></url><url><loc>https://h/2") << false
        << QStringList{"https://h/1"} << "ends early";
    QTest::newRow("broken tag keeps what came first")
        << QByteArray("<urlset><url><loc>https://h/1</loc></url>\n<url><loc>x</lo></url></urlset>") << false
        << QStringList{"https://h/1"} << "not well-formed XML at line 2";
    QTest::newRow("DTD refused, entities unexpanded")
        << QByteArray("<!DOCTYPE urlset [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                      "<urlset><url><loc>https://h/&b;</loc></url></urlset>")
        << false << QStringList{} << "no DTD";
}

void TestSitemapReader::reads()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, isIndex);
    QFETCH(QStringList, locations);
    QFETCH(QString, error);

    const Sitemap sitemap = readSitemap(xml);
    QCOMPARE(sitemap.isIndex, isIndex);
    QCOMPARE(sitemap.locations, locations);
    if (error.isEmpty())
        QCOMPARE(sitemap.error, QString());
    else
        QVERIFY2(sitemap.error.contains(error), qPrintable(sitemap.error));
    QVERIFY(!sitemap.truncated);
}

void TestSitemapReader::readsGzip()
{
    const Sitemap sitemap = readSitemap(gzip(urlset));
    QCOMPARE(sitemap.error, QString());
    QCOMPARE(sitemap.locations, QStringList({"https://h/", "https://h/a?x=1&y=2"}));
}

void TestSitemapReader::reportsDamagedGzip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    const QByteArray whole = gzip(urlset);
    QTest::newRow("cut short") << whole.left(whole.size() / 2) << "ends early";
    QByteArray flipped = whole;
    flipped[12] = char(flipped[12] ^ 0x55);
    QTest::newRow("damaged body") << flipped << "damaged gzip data";
    QTest::newRow("magic only") << QByteArray("\x1f\x8b") << "damaged gzip data";
}

void TestSitemapReader::reportsDamagedGzip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const Sitemap sitemap = readSitemap(bytes);
    QVERIFY2(sitemap.error.contains(error), qPrintable(sitemap.error));
}

void TestSitemapReader::cutsAtUrlLimit()
{
    QByteArray xml = "<urlset>";
    for (int i = 0; i < sitemapMaxUrls + 10; ++i)
        xml += "<url><loc>https://h/" + QByteArray::number(i) + "</loc></url>";
    xml += "</urlset>";
    const Sitemap sitemap = readSitemap(xml);
    QCOMPARE(sitemap.locations.size(), sitemapMaxUrls);
    QCOMPARE(sitemap.locations.last(), QStringLiteral("https://h/%1").arg(sitemapMaxUrls - 1));
    QVERIFY(sitemap.truncated);
    QVERIFY2(sitemap.error.contains(u"more than 50000 URLs"), qPrintable(sitemap.error));
}

void TestSitemapReader::cutsGzipBomb()
{
    // About 100 KiB that inflate to 100 MiB: read up to the limit, then cut.
    const QByteArray bomb = gzip("<urlset><url><loc>https://h/first</loc></url><!--",
                                 QByteArray(1024 * 1024, ' '), 100, "--></urlset>");
    QVERIFY(bomb.size() < 1024 * 1024);
    const Sitemap sitemap = readSitemap(bomb);
    QCOMPARE(sitemap.locations, QStringList{"https://h/first"});
    QVERIFY(sitemap.truncated);
    QVERIFY2(sitemap.error.contains(u"larger than 50 MiB"), qPrintable(sitemap.error));
}

void TestSitemapReader::cutsOversizedPlainFile()
{
    QByteArray xml = "<urlset><url><loc>https://h/first</loc></url>";
    xml += QByteArray(sitemapMaxBytes, ' ');
    xml += "<url><loc>https://h/late</loc></url></urlset>";
    const Sitemap sitemap = readSitemap(xml);
    QCOMPARE(sitemap.locations, QStringList{"https://h/first"});
    QVERIFY(sitemap.truncated);
}

QTEST_APPLESS_MAIN(TestSitemapReader)
#include "tst_sitemapreader.moc"
