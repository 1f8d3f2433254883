#include "url/defaultport.h"
#include "url/dotsegments.h"
#include "url/urlnormal.h"

#include <QTest>

// The form in which the crawl compares URLs: each row is a URL and what it
// must normalise to.
class TestUrlNormal : public QObject
{
    Q_OBJECT

private slots:
    void normalises_data();
    void normalises();
    void removesDotSegments_data();
    void removesDotSegments();
    void defaultPorts_data();
    void defaultPorts();
};

void TestUrlNormal::normalises_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("normal");

    QTest::newRow("already normal") << "https://example.org/a/b?x=1" << "https://example.org/a/b?x=1";
    QTest::newRow("scheme and host case") << "HTTPS://Example.ORG/Path" << "https://example.org/Path";
    QTest::newRow("http default port") << "http://h:80/a" << "http://h/a";
    QTest::newRow("https default port") << "https://h:443/a" << "https://h/a";
    QTest::newRow("other port kept") << "http://h:8080/a" << "http://h:8080/a";
    QTest::newRow("http port on https kept") << "https://h:80/" << "https://h:80/";
    QTest::newRow("fragment dropped") << "http://h/a#part" << "http://h/a";
    QTest::newRow("empty fragment dropped") << "http://h/a?q#" << "http://h/a?q";
    QTest::newRow("empty path") << "http://h" << "http://h/";
    QTest::newRow("empty path, query") << "http://h?q=1" << "http://h/?q=1";
    QTest::newRow("dot segment") << "http://h/a/./b" << "http://h/a/b";
    QTest::newRow("dot-dot segment") << "http://h/a/b/../c" << "http://h/a/c";
    QTest::newRow("dot then dot-dot") << "http://h/a/./b/../c" << "http://h/a/c";
    QTest::newRow("dot-dot above root") << "http://h/../../a" << "http://h/a";
    QTest::newRow("trailing dot-dot") << "http://h/a/b/.." << "http://h/a/";
    QTest::newRow("trailing dot") << "http://h/a/." << "http://h/a/";
    QTest::newRow("encoded dot segment") << "http://h/a/%2E%2E/b" << "http://h/b";
    QTest::newRow("double slashes kept") << "http://h//a//b" << "http://h//a//b";
    QTest::newRow("dot-looking name kept") << "http://h/a/..b/.c" << "http://h/a/..b/.c";
    QTest::newRow("unreserved decoded") << "http://h/%7euser/%41" << "http://h/~user/A";
    QTest::newRow("escape hex upper-cased") << "http://h/a%2fb?q=%aa" << "http://h/a%2Fb?q=%AA";
    QTest::newRow("reserved stays encoded") << "http://h/a%3Fb" << "http://h/a%3Fb";
    QTest::newRow("space encoded") << "http://h/a b" << "http://h/a%20b";
    QTest::newRow("query kept as written") << "http://h/?b=2&a=1" << "http://h/?b=2&a=1";
    QTest::newRow("empty query kept") << "http://h/a?" << "http://h/a?";
    QTest::newRow("international host") << "http://Bücher.example/" << "http://xn--bcher-kva.example/";
    QTest::newRow("IPv6 host, default port") << "http://[::1]:80/a" << "http://[::1]/a";
    QTest::newRow("password dropped") << "http://user:secret@h/" << "http://user@h/";
    QTest::newRow("mailto") << "MAILTO:someone@example.org" << "mailto:someone@example.org";
    QTest::newRow("relative is no URL") << "/a/b" << "";
    QTest::newRow("empty") << "" << "";
}

void TestUrlNormal::normalises()
{
    QFETCH(QString, url);
    QFETCH(QString, normal);
    QCOMPARE(normaliseUrl(QStringView(url)), normal);
    // Normal text is its own normal form.
    if (!normal.isEmpty())
        QCOMPARE(normaliseUrl(QStringView(normal)), normal);
}

// The examples of RFC 3986 section 5.2.4, and the edges of the loop.
void TestUrlNormal::removesDotSegments_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");

    QTest::newRow("RFC 3986 5.2.4 first example") << "/a/b/c/./../../g" << "/a/g";
    QTest::newRow("RFC 3986 5.2.4 second example") << "mid/content=5/../6" << "mid/6";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("only dot-dot") << ".." << "";
    QTest::newRow("leading dot-dot relative") << "../a" << "a";
    QTest::newRow("leading dot relative") << "./a" << "a";
    QTest::newRow("slash dot-dot") << "/.." << "/";
}

void TestUrlNormal::removesDotSegments()
{
    QFETCH(QString, path);
    QFETCH(QString, result);
    QCOMPARE(removeDotSegments(path), result);
}

// The one list of default ports, which the normal form drops and origins
// (where a login may go, a site's robots.txt) count as named.
void TestUrlNormal::defaultPorts_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("port");

    QTest::newRow("http") << "http" << 80;
    QTest::newRow("https") << "https" << 443;
    QTest::newRow("ws") << "ws" << 80;
    QTest::newRow("wss") << "wss" << 443;
    QTest::newRow("ftp") << "ftp" << 21;
    QTest::newRow("file has none") << "file" << -1;
    QTest::newRow("mailto has none") << "mailto" << -1;
    QTest::newRow("no scheme") << "" << -1;
    QTest::newRow("a longer name") << "httpx" << -1;
}

void TestUrlNormal::defaultPorts()
{
    QFETCH(QString, scheme);
    QFETCH(int, port);
    QCOMPARE(defaultPort(scheme), port);
    if (port < 0)
        return;
    // Named or not, it is one URL.
    const QString url = scheme + QStringLiteral("://h:%1/a").arg(port);
    QCOMPARE(normaliseUrl(QStringView(url)), scheme + QStringLiteral("://h/a"));
}

QTEST_APPLESS_MAIN(TestUrlNormal)
#include "tst_urlnormal.moc"
