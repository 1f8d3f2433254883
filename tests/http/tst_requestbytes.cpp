#include "requestbytes.h"

#include <QTest>

#include <optional>

// The bytes of a request, exactly.
class TstRequestBytes : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
};

namespace {

const QByteArray AcceptLines = "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
                               "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n";
const QByteArray Ending = "Content-type: application/x-www-form-urlencoded\r\n\r\n";

} // namespace

void TstRequestBytes::bytes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<std::optional<QByteArray>>("cookie");
    QTest::addColumn<QByteArray>("request");

    const std::optional<QByteArray> none;
    const QByteArray longPath = '/' + QByteArray(5000, 'x');

    QTest::newRow("HEAD") << QByteArray("HEAD") << QByteArray("/") << QByteArray("a") << none
                          << "HEAD / HTTP/1.0\r\nHost: a\r\n" + AcceptLines + Ending;
    QTest::newRow("GET") << QByteArray("GET") << QByteArray("/d/p.html?x=1") << QByteArray("a") << none
                         << "GET /d/p.html?x=1 HTTP/1.0\r\nHost: a\r\n" + AcceptLines + Ending;
    QTest::newRow("OPTIONS") << QByteArray("OPTIONS") << QByteArray("/") << QByteArray("a") << none
                             << "OPTIONS / HTTP/1.0\r\nHost: a\r\n" + AcceptLines + Ending;
    QTest::newRow("kept cookie") << QByteArray("GET") << QByteArray("/") << QByteArray("a")
                                 << std::optional<QByteArray>("id=1; x=2")
                                 << "GET / HTTP/1.0\r\nHost: a\r\n" + AcceptLines + "Cookie: id=1; x=2\r\n" + Ending;
    QTest::newRow("empty kept cookie") << QByteArray("GET") << QByteArray("/") << QByteArray("a")
                                       << std::optional<QByteArray>(QByteArray())
                                       << "GET / HTTP/1.0\r\nHost: a\r\n" + AcceptLines + "Cookie: \r\n" + Ending;
    QTest::newRow("no host, no Host line") << QByteArray("HEAD") << QByteArray("/") << QByteArray() << none
                                           << "HEAD / HTTP/1.0\r\n" + AcceptLines + Ending;
    QTest::newRow("line breaks and NUL encoded")
        << QByteArray("GET") << QByteArray("/a\r\nX-Injected: 1\0z", 19) << QByteArray("a") << none
        << "GET /a%0D%0AX-Injected: 1%00z HTTP/1.0\r\nHost: a\r\n" + AcceptLines + Ending;
    QTest::newRow("other bytes unchanged") << QByteArray("GET") << QByteArray("/a b\t%41\xe9") << QByteArray("a")
                                           << none
                                           << "GET /a b\t%41\xe9 HTTP/1.0\r\nHost: a\r\n" + AcceptLines + Ending;
    QTest::newRow("long path whole") << QByteArray("GET") << longPath << QByteArray("a") << none
                                     << "GET " + longPath + " HTTP/1.0\r\nHost: a\r\n" + AcceptLines + Ending;
}

void TstRequestBytes::bytes()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, host);
    QFETCH(std::optional<QByteArray>, cookie);

    QTEST(requestBytes(method, path, host, cookie), "request");
}

QTEST_APPLESS_MAIN(TstRequestBytes)
#include "tst_requestbytes.moc"
