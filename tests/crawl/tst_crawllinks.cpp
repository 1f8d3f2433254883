// A web page's links resolved with what earlier links gave (CrawlLinks) are
// exactly what LinkResolver::resolve() and normalisedTarget() give for
// each on its own: each link is resolved twice on one page, and again from
// a page in the same folder and from one elsewhere, all checked against
// the full way (a web target's text standing for its URL where it comes
// unparsed); with and without fragment links, with a <base>.
#include "url/linkresolver.h"
#include "crawl/crawllinks.h"
#include "crawl/crawlurl.h"

#include <QTest>

class TstCrawlLinks : public QObject
{
    Q_OBJECT

private slots:
    void sameAsResolving_data();
    void sameAsResolving();
};

void TstCrawlLinks::sameAsResolving_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("base"); // empty: the page itself
    QTest::addColumn<bool>("fragmentsToo");
    QTest::newRow("a page") << "http://h:8080/a/b/page.html" << "" << true;
    QTest::newRow("without fragment links") << "http://h:8080/a/b/page.html" << "" << false;
    QTest::newRow("a folder") << "https://h/a/b/" << "" << true;
    QTest::newRow("the root") << "http://h/" << "" << true;
    QTest::newRow("with a query") << "http://h/a/page?x=1/2" << "" << true;
    QTest::newRow("not normalised") << "HTTP://H:80/a/./b/%7Epage.html" << "" << true;
    QTest::newRow("with a login") << "http://user:pw@h/a/page.html" << "" << true;
    QTest::newRow("a base elsewhere") << "http://h/a/b/page.html" << "http://other:81/x/y/" << true;
    QTest::newRow("a base of a file") << "http://h/a/page.html" << "file:///srv/x/" << true;
}

void TstCrawlLinks::sameAsResolving()
{
    QFETCH(QString, page);
    QFETCH(QString, base);
    QFETCH(bool, fragmentsToo);
    const std::vector<std::string> links = {
        "x.html", "x.html#sec-1", "x.html#sec-2", "x.html#", "#sec-1", "#sec-2", "#", "", " x.html",
        "x.html ", "x.html #s", "x.html\xc2\xa0", "x.html\xc2\xa0#s", "x\xe3\x80\x80", "x\xe3\x80\x80#s",
        "caf\xc3\xa9", "caf\xc3\xa9#s", "x\xa0", "x\xa0#s", "x\xe3\x80", "x\xe3\x80#s", "x%41.html", "x.html#a%20b", "x.html#caf\xc3\xa9", "sub/", "sub/./y", "sub/../y", "../y",
        "../../../../y", "./", ".", "..", "../", "a//../b", "a/.../b", "/", "/abs/z", "/abs/../z", "//h2/p",
        "?q=1", "x.html?q=1#f", "https://Other.Example:443/P/../Q#f", "mailto:me@h", "javascript:void(0)",
        "file:///etc/passwd", "http://[::1", "x\ty.html", "\xff.html", "~u/-_.html",
    };
    LinkResolver::Settings settings;
    settings.fragmentsToo = fragmentsToo;
    const LinkResolver resolver(settings);
    CrawlLinks pageLinks(resolver);
    const QUrl pageUrl(page);
    const QUrl baseUrl = base.isEmpty() ? pageUrl : QUrl(base);
    const QUrl neighbour = pageUrl.resolved(QUrl(QStringLiteral("other.html")));
    const QUrl elsewhere = pageUrl.resolved(QUrl(QStringLiteral("/elsewhere/deeper/p.html")));
    const QList<std::pair<QUrl, QUrl>> pages = {
        {pageUrl, baseUrl},
        {neighbour, base.isEmpty() ? neighbour : baseUrl},
        {elsewhere, base.isEmpty() ? elsewhere : baseUrl},
        {pageUrl, baseUrl},
    };
    for (const auto &[document, documentBase] : pages) {
        pageLinks.startPage(document, documentBase);
        for (int twice = 0; twice < 2; ++twice) {
            for (const std::string &link : links) {
                const LinkTarget expected = normalisedTarget(resolver.resolve(link, document, documentBase));
                const LinkTarget got = pageLinks.resolve(link);
                const QByteArray where = document.toEncoded() + " " + QByteArray::fromStdString(link);
                QVERIFY2(got.kind == expected.kind, where);
                QCOMPARE(got.text, expected.text);
                QCOMPARE(got.fragment, expected.fragment);
                QCOMPARE(got.detail, expected.detail);
                // A web target may come unparsed: its text is its URL.
                const QUrl gotUrl = got.kind == LinkTarget::Kind::Http && got.url.isEmpty()
                                        ? QUrl(got.text, QUrl::StrictMode)
                                        : got.url;
                QCOMPARE(gotUrl, expected.url);
                QCOMPARE(gotUrl.toString(QUrl::FullyEncoded), expected.url.toString(QUrl::FullyEncoded));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TstCrawlLinks)
#include "tst_crawllinks.moc"
