#include "crawl/crawlscope.h"

#include <QTest>

// Which pages the crawl reads: the default scope of a start URL, and the
// --scope prefixes, both on path-segment boundaries.
class TestCrawlScope : public QObject
{
    Q_OBJECT

private slots:
    void defaultScope_data();
    void defaultScope();
    void prefixScope_data();
    void prefixScope();
    void rejectsBadPrefix_data();
    void rejectsBadPrefix();
};

void TestCrawlScope::defaultScope_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("inside");

    QTest::newRow("start itself") << "https://h/docs/index.html" << "https://h/docs/index.html" << true;
    QTest::newRow("page in folder") << "https://h/docs/index.html" << "https://h/docs/a.html" << true;
    QTest::newRow("page in subfolder") << "https://h/docs/index.html" << "https://h/docs/x/y" << true;
    QTest::newRow("folder itself") << "https://h/docs/index.html" << "https://h/docs/" << true;
    QTest::newRow("parent") << "https://h/docs/index.html" << "https://h/" << false;
    QTest::newRow("sibling sharing letters") << "https://h/docs/" << "https://h/docsx/a" << false;
    QTest::newRow("start without slash: its folder is root") << "https://h/docs" << "https://h/other" << true;
    QTest::newRow("root start covers host") << "https://h/" << "https://h/a/b?c" << true;
    QTest::newRow("empty path start covers host") << "https://h" << "https://h/a" << true;
    QTest::newRow("other scheme") << "https://h/" << "http://h/" << false;
    QTest::newRow("other host") << "https://h/" << "https://g/" << false;
    QTest::newRow("host sharing letters") << "https://h/" << "https://h.evil/" << false;
    QTest::newRow("other port") << "https://h/" << "https://h:8443/" << false;
    QTest::newRow("default port written") << "https://h/" << "https://H:443/a" << true;
    QTest::newRow("dot-dot out of folder") << "https://h/docs/" << "https://h/docs/../secret" << false;
    QTest::newRow("query of start ignored") << "https://h/docs/?a/b" << "https://h/docs/x" << true;
    QTest::newRow("fragment ignored") << "https://h/docs/" << "https://h/docs/x#y" << true;
}

void TestCrawlScope::defaultScope()
{
    QFETCH(QString, start);
    QFETCH(QString, url);
    QFETCH(bool, inside);
    QCOMPARE(CrawlScope::fromStartUrl(QUrl(start)).contains(QUrl(url)), inside);
}

void TestCrawlScope::prefixScope_data()
{
    QTest::addColumn<QStringList>("prefixes");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("inside");

    const QStringList docs{"https://h/docs"};
    QTest::newRow("prefix itself") << docs << "https://h/docs" << true;
    QTest::newRow("below prefix") << docs << "https://h/docs/x" << true;
    QTest::newRow("query on prefix") << docs << "https://h/docs?page=2" << true;
    QTest::newRow("not a segment boundary") << docs << "https://h/docsx" << false;
    QTest::newRow("host case and port") << docs << "HTTPS://H:443/docs/x" << true;
    QTest::newRow("prefix ending in slash") << QStringList{"https://h/do/"} << "https://h/do/x" << true;
    QTest::newRow("bare host prefix") << QStringList{"https://h"} << "https://h/any" << true;
    QTest::newRow("second prefix") << QStringList{"https://a/", "https://b/x"} << "https://b/x/y" << true;
    QTest::newRow("neither prefix") << QStringList{"https://a/", "https://b/x"} << "https://c/" << false;
    QTest::newRow("no prefixes") << QStringList{} << "https://h/" << false;
}

void TestCrawlScope::prefixScope()
{
    QFETCH(QStringList, prefixes);
    QFETCH(QString, url);
    QFETCH(bool, inside);

    QString error;
    const std::optional<CrawlScope> scope = CrawlScope::fromPrefixes(prefixes, &error);
    QVERIFY2(scope, qPrintable(error));
    QCOMPARE(scope->contains(QUrl(url)), inside);
}

void TestCrawlScope::rejectsBadPrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("relative") << "/docs";
    QTest::newRow("no host") << "https:///docs";
    QTest::newRow("no scheme") << "example.org/docs";
    QTest::newRow("empty") << "";
}

void TestCrawlScope::rejectsBadPrefix()
{
    QFETCH(QString, prefix);
    QString error;
    QVERIFY(!CrawlScope::fromPrefixes({"https://fine/", prefix}, &error));
    QVERIFY2(error.startsWith(QStringLiteral("--scope ") + prefix + u':'), qPrintable(error));
}

QTEST_APPLESS_MAIN(TestCrawlScope)
#include "tst_crawlscope.moc"
