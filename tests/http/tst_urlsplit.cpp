#include "urlsplit.h"

#include <QTest>

// URL splitting and redirect targets, as pure functions over bytes.
class TstUrlSplit : public QObject
{
    Q_OBJECT

private slots:
    void splits_data();
    void splits();
    void examplesInOrder_data();
    void examplesInOrder();
    void failures_data();
    void failures();
    void redirectTargets_data();
    void redirectTargets();

private:
    HttpTarget m_carried; // the state the examples table carries row to row
};

void TstUrlSplit::splits_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("previousHost");
    QTest::addColumn<int>("previousPort");
    QTest::addColumn<bool>("previousTls");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("path");

    const QByteArray longPath = '/' + QByteArray(3000, 'p');

    QTest::newRow("first request starts from 80") << QByteArray("a/x") << QByteArray() << 0 << false
                                                  << QByteArray("a") << 80 << false << QByteArray("/x");
    QTest::newRow("scheme in any case") << QByteArray("HTTP://A:81/D") << QByteArray() << 0 << false
                                        << QByteArray("A") << 81 << false << QByteArray("/D");
    QTest::newRow("query and fragment stay") << QByteArray("http://a/d/p.html?x=1#top") << QByteArray() << 0 << false
                                             << QByteArray("a") << 80 << false << QByteArray("/d/p.html?x=1#top");
    QTest::newRow("gopher port") << QByteArray("gopher://g/1") << QByteArray() << 81 << false << QByteArray("g") << 70
                                 << false << QByteArray("/1");
    QTest::newRow("unknown scheme gets 80") << QByteArray("news://n/x") << QByteArray() << 81 << false
                                            << QByteArray("n") << 80 << false << QByteArray("/x");
    QTest::newRow("https speaks TLS on 443") << QByteArray("https://s/x") << QByteArray() << 80 << false
                                             << QByteArray("s") << 443 << true << QByteArray("/x");
    QTest::newRow("HTTPS in capitals") << QByteArray("HTTPS://s") << QByteArray() << 80 << false << QByteArray("s")
                                       << 443 << true << QByteArray("/");
    QTest::newRow("explicit port wins over https") << QByteArray("https://s:8443/x") << QByteArray() << 80 << false
                                                   << QByteArray("s") << 8443 << true << QByteArray("/x");
    QTest::newRow("http after https drops TLS") << QByteArray("http://s/x") << QByteArray("s") << 443 << true
                                                << QByteArray("s") << 80 << false << QByteArray("/x");
    QTest::newRow("no scheme keeps TLS and port") << QByteArray("b/x") << QByteArray("s") << 443 << true
                                                  << QByteArray("b") << 443 << true << QByteArray("/x");
    QTest::newRow("port ends at a further colon") << QByteArray("http://a:81:99/x") << QByteArray() << 0 << false
                                                  << QByteArray("a") << 81 << false << QByteArray("/x");
    QTest::newRow("negative port is a whole number") << QByteArray("http://a:-1/") << QByteArray() << 0 << false
                                                     << QByteArray("a") << -1 << false << QByteArray("/");
    QTest::newRow("start text names no host") << QByteArray("http://") << QByteArray("h") << 81 << false
                                              << QByteArray("h") << 80 << false << QByteArray("/");
    QTest::newRow("empty host keeps the previous") << QByteArray("http:///x") << QByteArray("h") << 81 << false
                                                   << QByteArray("h") << 80 << false << QByteArray("/x");
    QTest::newRow("double slash without scheme") << QByteArray("//h/p") << QByteArray("o") << 81 << false
                                                 << QByteArray("h") << 81 << false << QByteArray("/p");
    QTest::newRow("double slash later in the URL") << QByteArray("a/b//c") << QByteArray("o") << 81 << false
                                                   << QByteArray("o") << 81 << false << QByteArray("/c");
    QTest::newRow("colon in a path sets port 80") << QByteArray("/a?t=1:2") << QByteArray("h") << 81 << false
                                                  << QByteArray("h") << 80 << false << QByteArray("/a?t=1:2");
    QTest::newRow("long path kept whole") << "http://a" + longPath << QByteArray() << 0 << false << QByteArray("a")
                                          << 80 << false << longPath;
    QTest::newRow("line breaks left to the wire") << QByteArray("http://a/x\r\nX: y") << QByteArray() << 0 << false
                                                  << QByteArray("a") << 80 << false << QByteArray("/x\r\nX: y");
    QTest::newRow("line break in the host stays") << QByteArray("http://a\r\nb/x") << QByteArray() << 0 << false
                                                  << QByteArray("a\r\nb") << 80 << false << QByteArray("/x");
}

void TstUrlSplit::splits()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, previousHost);
    QFETCH(int, previousPort);
    QFETCH(bool, previousTls);

    const UrlSplit split = splitUrl(url, HttpTarget{previousHost, previousPort, previousTls});

    QCOMPARE(split.error, UrlSplit::Error::None);
    QTEST(split.target.host, "host");
    QTEST(split.target.port, "port");
    QTEST(split.target.tls, "tls");
    QTEST(split.path, "path");
}

// The rows run in order on one carried target, as requests do on one
// component.
void TstUrlSplit::examplesInOrder_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("http://a") << QByteArray("http://a") << QByteArray("a") << 80 << QByteArray("/");
    QTest::newRow("http://a:81/d/p.html?x=1") << QByteArray("http://a:81/d/p.html?x=1") << QByteArray("a") << 81
                                              << QByteArray("/d/p.html?x=1");
    QTest::newRow("b/x") << QByteArray("b/x") << QByteArray("b") << 81 << QByteArray("/x");
    QTest::newRow("/p.html") << QByteArray("/p.html") << QByteArray("b") << 81 << QByteArray("/p.html");
    QTest::newRow("p.html") << QByteArray("p.html") << QByteArray("p.html") << 81 << QByteArray("/");
    QTest::newRow("ftp://a/pub/") << QByteArray("ftp://a/pub/") << QByteArray("a") << 21 << QByteArray("/pub/");
}

void TstUrlSplit::examplesInOrder()
{
    QFETCH(QByteArray, url);
    if (QByteArray(QTest::currentDataTag()) == "http://a")
        m_carried = HttpTarget();

    const UrlSplit split = splitUrl(url, m_carried);
    m_carried = split.target;

    QCOMPARE(split.error, UrlSplit::Error::None);
    QTEST(split.target.host, "host");
    QTEST(split.target.port, "port");
    QTEST(split.path, "path");
    QCOMPARE(split.target.tls, false);
}

void TstUrlSplit::failures_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<UrlSplit::Error>("error");
    QTest::addColumn<QByteArray>("badPort");

    QTest::newRow("empty") << QByteArray() << UrlSplit::Error::EmptyUrl << QByteArray();
    QTest::newRow("letters") << QByteArray("http://a:8o/") << UrlSplit::Error::BadPort << QByteArray("8o");
    QTest::newRow("nothing after colon") << QByteArray("http://a:/x") << UrlSplit::Error::BadPort << QByteArray();
    QTest::newRow("blank before digits") << QByteArray("http://a: 81/") << UrlSplit::Error::BadPort
                                         << QByteArray(" 81");
    QTest::newRow("too large for an integer") << QByteArray("http://a:4294967377/") << UrlSplit::Error::BadPort
                                              << QByteArray("4294967377");
    QTest::newRow("scheme without slashes") << QByteArray("mailto:x") << UrlSplit::Error::BadPort
                                            << QByteArray("x");
}

void TstUrlSplit::failures()
{
    QFETCH(QByteArray, url);
    const HttpTarget previous{"before", 81, true};

    const UrlSplit split = splitUrl(url, previous);

    QTEST(split.error, "error");
    QTEST(split.badPort, "badPort");
    QCOMPARE(split.target.host, previous.host);
    QCOMPARE(split.target.port, previous.port);
    QCOMPARE(split.target.tls, previous.tls);
}

void TstUrlSplit::redirectTargets_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("url");

    QTest::newRow("page name is on the current host") << QByteArray("p.html") << false
                                                      << QByteArray("http://h/p.html");
    QTest::newRow("page name keeps TLS") << QByteArray("p.html") << true << QByteArray("https://h/p.html");
    QTest::newRow("empty value is the host's root") << QByteArray() << false << QByteArray("http://h/");
    QTest::newRow("absolute path stays as it is") << QByteArray("/d/p") << false << QByteArray("/d/p");
    QTest::newRow("full URL stays as it is") << QByteArray("http://o:82/x") << true << QByteArray("http://o:82/x");
}

void TstUrlSplit::redirectTargets()
{
    QFETCH(QByteArray, location);
    QFETCH(bool, tls);

    QTEST(redirectUrl(location, HttpTarget{"h", 81, tls}), "url");
}

QTEST_APPLESS_MAIN(TstUrlSplit)
#include "tst_urlsplit.moc"
