#include "closedport.h"
#include "requestlines.h"
#include "scriptedserver.h"
#include "socketerror.h"
#include "stalledlistener.h"
#include "temporaryworkdir.h"
#include "testpki.h"
#include "thttpclient.h"
#include "waitwatch.h"
#include "workingfiles.h"

#include <QFile>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The component against a scripted server on 127.0.0.1: the bytes it sends,
// the files it writes, redirects and the cookie, every failure with the state
// of both files, aborts at each stage, nesting, TLS.
class TstTHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestBytes_data();
    void requestBytes();
    void answerFiles_data();
    void answerFiles();
    void carriesHostAndPort_data();
    void carriesHostAndPort();
    void redirects_data();
    void redirects();
    void redirectToPageName();
    void cookie_data();
    void cookie();
    void failures_data();
    void failures();
    void aborts_data();
    void aborts();
    void abortWhenIdle();
    void secondRequestRefused();
    void quitWhileWaiting_data();
    void quitWhileWaiting();
    void largeBodyStreams();
    void connectionTimeOut();
    void tls_data();
    void tls();

private:
    std::unique_ptr<TemporaryWorkDir> m_dir;
    std::unique_ptr<TestPki> m_pki;
    // The rows of carriesHostAndPort share one component and two servers.
    std::unique_ptr<THttpClient> m_carrying;
    std::unique_ptr<ScriptedServer> m_first;
    std::unique_ptr<ScriptedServer> m_second;
};

namespace {

const QByteArray AcceptLines = "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
                               "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n";
const QByteArray Ending = "Content-type: application/x-www-form-urlencoded\r\n\r\n";
const QByteArray OldHeader = "old header\r\n";
const QByteArray OldBody = "old body";
const QByteArray Ok = "HTTP/1.0 200 OK\r\nServer: s\r\n\r\nbody";

QByteArray requestFor(const QByteArray &method, const QByteArray &path, const QByteArray &host,
                      const QByteArray &cookieLine = {})
{
    return method + ' ' + path + " HTTP/1.0\r\nHost: " + host + "\r\n" + AcceptLines
           + (cookieLine.isEmpty() ? QByteArray() : cookieLine + "\r\n") + Ending;
}

void call(HttpComponent &client, const QByteArray &method, const QByteArray &url)
{
    if (method == "HEAD")
        client.head(url);
    else if (method == "GET")
        client.get(url);
    else
        client.options(url);
}

// How a request ended: the exception class it threw ("none" when it
// returned) and the message.
struct Outcome
{
    QString kind;
    QString message;
};

Outcome attempt(const std::function<void()> &request)
{
    try {
        request();
        return {QStringLiteral("none"), QString()};
    } catch (const EAbortError &e) {
        return {QStringLiteral("abort"), QString::fromUtf8(e.what())};
    } catch (const ESocketError &e) {
        return {QStringLiteral("socket"), QString::fromUtf8(e.what())};
    } catch (const EConvertError &e) {
        return {QStringLiteral("convert"), QString::fromUtf8(e.what())};
    } catch (const std::exception &e) {
        return {QStringLiteral("plain"), QString::fromUtf8(e.what())};
    }
}

QByteArray withPort(QByteArray text, quint16 port)
{
    return text.replace("%1", QByteArray::number(port));
}

} // namespace

void TstTHttpClient::initTestCase()
{
    QVERIFY(QSslSocket::supportsSsl());
    m_pki = std::make_unique<TestPki>();
    QVERIFY2(m_pki->isValid(), qPrintable(m_pki->errorString()));
}

void TstTHttpClient::init()
{
    m_dir = std::make_unique<TemporaryWorkDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(m_dir->write(WorkingFiles::Header, OldHeader));
    QVERIFY(m_dir->write(WorkingFiles::Body, OldBody));
}

void TstTHttpClient::cleanup()
{
    m_dir.reset();
}

void TstTHttpClient::requestBytes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("wirePath");

    const QByteArray longPath = '/' + QByteArray(5000, 'p');
    QTest::newRow("HEAD") << QByteArray("HEAD") << QByteArray("/") << QByteArray("/");
    QTest::newRow("GET with query and fragment") << QByteArray("GET") << QByteArray("/d/p.html?x=1#f")
                                                 << QByteArray("/d/p.html?x=1#f");
    QTest::newRow("OPTIONS") << QByteArray("OPTIONS") << QByteArray("/o") << QByteArray("/o");
    QTest::newRow("line breaks and NUL never raw") << QByteArray("GET") << QByteArray("/a\r\nX-Injected: 1\0", 18)
                                                   << QByteArray("/a%0D%0AX-Injected: 1%00");
    QTest::newRow("long path whole") << QByteArray("GET") << longPath << longPath;
}

void TstTHttpClient::requestBytes()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, wirePath);
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer(ScriptedServer::AnyPath, Ok);
    THttpClient client;

    call(client, method, server.url(path));

    QCOMPARE(server.requests(), QByteArrayList{requestFor(method, wirePath, "127.0.0.1")});
}

void TstTHttpClient::answerFiles_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<ScriptedServer::OnAccept>("onAccept");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");

    const auto serve = ScriptedServer::OnAccept::Serve;
    QTest::newRow("header and body") << QByteArray("GET") << serve
                                     << QByteArray("HTTP/1.0 200 OK\r\nServer: s\r\n\r\n<p>\r\n\r\nx</p>")
                                     << QByteArray("HTTP/1.0 200 OK\r\nServer: s\r\n\r\n")
                                     << QByteArray("<p>\r\n\r\nx</p>");
    QTest::newRow("HEAD leaves an empty body file") << QByteArray("HEAD") << serve
                                                    << QByteArray("HTTP/1.0 404 Not Found\r\n\r\n")
                                                    << QByteArray("HTTP/1.0 404 Not Found\r\n\r\n") << QByteArray("");
    QTest::newRow("LF-only lines kept") << QByteArray("GET") << serve << QByteArray("HTTP/1.0 200 OK\nA: b\n\nx\n")
                                        << QByteArray("HTTP/1.0 200 OK\nA: b\n\n") << QByteArray("x\n");
    QTest::newRow("body beyond Content-Length") << QByteArray("GET") << serve
                                                << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nabcdef")
                                                << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n")
                                                << QByteArray("abcdef");
    QTest::newRow("body short of Content-Length") << QByteArray("GET") << serve
                                                  << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 99\r\n\r\nabc")
                                                  << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 99\r\n\r\n")
                                                  << QByteArray("abc");
    QTest::newRow("content without a header") << QByteArray("GET") << serve
                                              << QByteArray("<html>\n<p>a</p>\n\n<p>b</p>")
                                              << QByteArray("<html>\n<p>a</p>\n\n") << QByteArray("<p>b</p>");
    QTest::newRow("empty first line") << QByteArray("HEAD") << serve << QByteArray("\r\nrest")
                                      << QByteArray("\r\n") << QByteArray("rest");
    QTest::newRow("closed before the header ended") << QByteArray("GET") << serve
                                                    << QByteArray("HTTP/1.0 200 OK\r\nServer: s")
                                                    << QByteArray("HTTP/1.0 200 OK\r\nServer: s") << QByteArray("");
    QTest::newRow("closed after the request, no answer") << QByteArray("HEAD") << serve << QByteArray()
                                                         << QByteArray("") << QByteArray("");
    QTest::newRow("closed at once") << QByteArray("HEAD") << ScriptedServer::OnAccept::Close << QByteArray()
                                    << QByteArray("") << QByteArray("");
}

void TstTHttpClient::answerFiles()
{
    QFETCH(QByteArray, method);
    QFETCH(ScriptedServer::OnAccept, onAccept);
    QFETCH(QByteArray, answer);
    ScriptedServer server;
    QVERIFY(server.start());
    server.setOnAccept(onAccept);
    server.answer(ScriptedServer::AnyPath, answer);
    THttpClient client;

    call(client, method, server.url("/"));

    QTEST(m_dir->read(WorkingFiles::Header), "header");
    QTEST(m_dir->read(WorkingFiles::Body), "body");
}

// The rows run in order on one component: a URL that lacks host or port
// takes them from the request before.
void TstTHttpClient::carriesHostAndPort_data()
{
    QTest::addColumn<QByteArray>("url"); // %1, %2: the two servers' ports
    QTest::addColumn<int>("server");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("host");

    QTest::newRow("address and port") << QByteArray("http://127.0.0.1:%1/d/p.html?x=1") << 1
                                      << QByteArray("/d/p.html?x=1") << QByteArray("127.0.0.1");
    QTest::newRow("host without port") << QByteArray("localhost/x") << 1 << QByteArray("/x")
                                       << QByteArray("localhost");
    QTest::newRow("path alone") << QByteArray("/p.html") << 1 << QByteArray("/p.html") << QByteArray("localhost");
    QTest::newRow("other port, no path") << QByteArray("http://localhost:%2") << 2 << QByteArray("/")
                                         << QByteArray("localhost");
    QTest::newRow("bare host name") << QByteArray("127.0.0.1") << 2 << QByteArray("/") << QByteArray("127.0.0.1");
}

void TstTHttpClient::carriesHostAndPort()
{
    QFETCH(QByteArray, url);
    QFETCH(int, server);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, host);
    if (!m_carrying) {
        m_carrying = std::make_unique<THttpClient>();
        m_first = std::make_unique<ScriptedServer>();
        m_second = std::make_unique<ScriptedServer>();
        QVERIFY(m_first->start() && m_second->start());
        m_first->answer(ScriptedServer::AnyPath, Ok);
        m_second->answer(ScriptedServer::AnyPath, Ok);
    }
    ScriptedServer &target = server == 1 ? *m_first : *m_second;
    url.replace("%1", QByteArray::number(m_first->port())).replace("%2", QByteArray::number(m_second->port()));

    m_carrying->head(url);

    QCOMPARE(target.requests().constLast(), requestFor("HEAD", path, host));
    QCOMPARE(m_carrying->Host, host);
    QCOMPARE(m_carrying->Port, int(target.port()));
}

void TstTHttpClient::redirects_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArrayList>("scripts"); // path, answer, path, answer...; %1 is the port
    QTest::addColumn<QByteArrayList>("requestLines");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");

    const QByteArray longPath = '/' + QByteArray(3000, 'l');
    const QByteArray final = "HTTP/1.0 200 OK\r\nX: final\r\n\r\n";

    QTest::newRow("full URL, HEAD becomes GET")
        << QByteArray("HEAD")
        << QByteArrayList{"/a", "HTTP/1.0 301 Moved\r\nLocation: http://127.0.0.1:%1/b\r\n\r\nmoved", "/b",
                          final + "final page"}
        << QByteArrayList{"HEAD /a HTTP/1.0", "GET /b HTTP/1.0"} << final << QByteArray("final page");
    QTest::newRow("path keeps host and port")
        << QByteArray("GET") << QByteArrayList{"/a", "HTTP/1.0 302 Found\r\nLocation: /b/c?x\r\n\r\n", "/b/c?x", final}
        << QByteArrayList{"GET /a HTTP/1.0", "GET /b/c?x HTTP/1.0"} << final << QByteArray("");
    QTest::newRow("chain, OPTIONS becomes GET")
        << QByteArray("OPTIONS")
        << QByteArrayList{"/1", "HTTP/1.0 307 T\r\nLocation: /2\r\n\r\n", "/2", "HTTP/1.0 303 S\r\nLocation: /3\r\n\r\n",
                          "/3", "HTTP/1.0 398 X\r\nLocation: /4\r\n\r\n", "/4", final + "end"}
        << QByteArrayList{"OPTIONS /1 HTTP/1.0", "GET /2 HTTP/1.0", "GET /3 HTTP/1.0", "GET /4 HTTP/1.0"} << final
        << QByteArray("end");
    QTest::newRow("299 is not followed") << QByteArray("GET")
                                         << QByteArrayList{"/a", "HTTP/1.0 299 X\r\nLocation: /b\r\n\r\nstay"}
                                         << QByteArrayList{"GET /a HTTP/1.0"}
                                         << QByteArray("HTTP/1.0 299 X\r\nLocation: /b\r\n\r\n") << QByteArray("stay");
    QTest::newRow("399 is not followed") << QByteArray("GET")
                                         << QByteArrayList{"/a", "HTTP/1.0 399 X\r\nLocation: /b\r\n\r\nstay"}
                                         << QByteArrayList{"GET /a HTTP/1.0"}
                                         << QByteArray("HTTP/1.0 399 X\r\nLocation: /b\r\n\r\n") << QByteArray("stay");
    QTest::newRow("3xx without Location is returned")
        << QByteArray("HEAD") << QByteArrayList{"/a", "HTTP/1.0 302 Found\r\n\r\nstay"}
        << QByteArrayList{"HEAD /a HTTP/1.0"} << QByteArray("HTTP/1.0 302 Found\r\n\r\n") << QByteArray("stay");
    QTest::newRow("loop ends after 20 follow-ups")
        << QByteArray("HEAD") << QByteArrayList{"/loop", "HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\nround"}
        << (QByteArrayList{"HEAD /loop HTTP/1.0"} + QByteArrayList(20, "GET /loop HTTP/1.0"))
        << QByteArray("HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n") << QByteArray("round");
    QTest::newRow("long Location whole") << QByteArray("GET")
                                         << QByteArrayList{"/a", "HTTP/1.0 301 M\r\nLocation: " + longPath + "\r\n\r\n",
                                                           longPath, final}
                                         << QByteArrayList{"GET /a HTTP/1.0", "GET " + longPath + " HTTP/1.0"} << final
                                         << QByteArray("");
    QTest::newRow("line break in Location encoded")
        << QByteArray("GET") << QByteArrayList{"/a", "HTTP/1.0 301 M\r\nLocation: /x\ry\r\n\r\n", "/x%0Dy", final}
        << QByteArrayList{"GET /a HTTP/1.0", "GET /x%0Dy HTTP/1.0"} << final << QByteArray("");
    QTest::newRow("header cut short is not followed")
        << QByteArray("GET") << QByteArrayList{"/a", "HTTP/1.0 301 M\r\nLocation: /b\r\n", "/b", final}
        << QByteArrayList{"GET /a HTTP/1.0"} << QByteArray("HTTP/1.0 301 M\r\nLocation: /b\r\n") << QByteArray("");
}

void TstTHttpClient::redirects()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArrayList, scripts);
    QFETCH(QByteArrayList, requestLines);
    ScriptedServer server;
    QVERIFY(server.start());
    for (qsizetype i = 0; i + 1 < scripts.size(); i += 2)
        server.answer(scripts.at(i), withPort(scripts.at(i + 1), server.port()));
    THttpClient client;

    call(client, method, server.url(scripts.first()));

    QByteArrayList sent;
    for (const QByteArray &request : server.requests())
        sent += firstLine(request);
    QCOMPARE(sent, requestLines);
    QTEST(m_dir->read(WorkingFiles::Header), "header");
    QTEST(m_dir->read(WorkingFiles::Body), "body");
}

// A Location without '/' names a page on the current host, at the port of
// the "http" scheme, 80: this needs a server there.
void TstTHttpClient::redirectToPageName()
{
    ScriptedServer onEighty;
    if (!onEighty.start(80))
        QSKIP("port 80 of 127.0.0.1 is not free");
    onEighty.answer("/p.html", "HTTP/1.0 200 OK\r\n\r\npage");
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/a", "HTTP/1.0 302 Found\r\nLocation: p.html\r\n\r\n");
    THttpClient client;

    client.head(server.url("/a"));

    QCOMPARE(onEighty.requests(), QByteArrayList{requestFor("GET", "/p.html", "127.0.0.1")});
    QCOMPARE(m_dir->read(WorkingFiles::Body), QByteArray("page"));
    QCOMPARE(client.Port, 80);
}

void TstTHttpClient::cookie_data()
{
    QTest::addColumn<QByteArray>("firstAnswer");
    QTest::addColumn<QByteArray>("secondHost");
    QTest::addColumn<QByteArrayList>("cookies"); // the Cookie line of each request, "" for none

    const QByteArray longValue = "id=" + QByteArray(4000, 'c');
    QTest::newRow("302 with Location: follow-up and later request")
        << QByteArray("HTTP/1.0 302 Found\r\nSet-Cookie: id=1; path=/\r\nLocation: /next\r\n\r\n")
        << QByteArray("127.0.0.1") << QByteArrayList{"", "Cookie: id=1; path=/", "Cookie: id=1; path=/"};
    QTest::newRow("3xx without Location still keeps it")
        << QByteArray("HTTP/1.0 302 Found\r\nSet-Cookie: id=1\r\n\r\n") << QByteArray("127.0.0.1")
        << QByteArrayList{"", "Cookie: id=1"};
    QTest::newRow("200 is ignored") << QByteArray("HTTP/1.0 200 OK\r\nSet-Cookie: id=1\r\n\r\n")
                                    << QByteArray("127.0.0.1") << QByteArrayList{"", ""};
    QTest::newRow("only to the host that set it")
        << QByteArray("HTTP/1.0 302 Found\r\nSet-Cookie: id=1\r\nLocation: /next\r\n\r\n") << QByteArray("localhost")
        << QByteArrayList{"", "Cookie: id=1", ""};
    QTest::newRow("a later 3xx replaces it")
        << QByteArray("HTTP/1.0 302 Found\r\nSet-Cookie: v=1\r\nLocation: /mid\r\n\r\n") << QByteArray("127.0.0.1")
        << QByteArrayList{"", "Cookie: v=1", "Cookie: v=2", "Cookie: v=2"};
    QTest::newRow("last line of one answer wins")
        << QByteArray("HTTP/1.0 301 M\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\n") << QByteArray("127.0.0.1")
        << QByteArrayList{"", "Cookie: b=2"};
    QTest::newRow("long value whole") << "HTTP/1.0 302 Found\r\nSet-Cookie: " + longValue + "\r\n\r\n"
                                      << QByteArray("127.0.0.1") << QByteArrayList{"", "Cookie: " + longValue};
    QTest::newRow("value with CR not kept") << QByteArray("HTTP/1.0 302 Found\r\nSet-Cookie: a\rX: y\r\n\r\n")
                                            << QByteArray("127.0.0.1") << QByteArrayList{"", ""};
}

void TstTHttpClient::cookie()
{
    QFETCH(QByteArray, firstAnswer);
    QFETCH(QByteArray, secondHost);
    QFETCH(QByteArrayList, cookies);
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/first", firstAnswer);
    server.answer("/mid", "HTTP/1.0 302 Found\r\nSet-Cookie: v=2\r\nLocation: /next\r\n\r\n");
    server.answer(ScriptedServer::AnyPath, Ok);
    THttpClient client;

    client.get(server.url("/first"));
    client.get("http://" + secondHost + ':' + QByteArray::number(server.port()) + "/second");

    QByteArrayList sent;
    for (const QByteArray &request : server.requests())
        sent += cookieLines(request).value(0);
    QCOMPARE(sent, cookies);
}

void TstTHttpClient::failures_data()
{
    QTest::addColumn<QByteArray>("url"); // %1: a port that serves, %2: a closed port
    QTest::addColumn<QString>("spoilt"); // a file made unusable beforehand
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("header"); // null: not readable as a file
    QTest::addColumn<QByteArray>("body");

    const QByteArray header = "HTTP/1.0 200 OK\r\nServer: s\r\n\r\n";
    QTest::newRow("empty URL") << QByteArray() << QString() << "plain" << "Empty URL" << OldHeader << OldBody;
    QTest::newRow("port not a number") << QByteArray("http://127.0.0.1:8o/") << QString() << "convert"
                                       << "'8o' is not a valid integer value" << OldHeader << OldBody;
    QTest::newRow("host cannot be resolved") << QByteArray("http://-nohost.invalid/") << QString() << "socket"
                                             << "Null Remote Address" << OldHeader << OldBody;
    QTest::newRow("no host and none before") << QByteArray("http://") << QString() << "socket"
                                             << "Null Remote Address" << OldHeader << OldBody;
    QTest::newRow("line break in the host") << QByteArray("http://127.0.0.1\r\nX-Injected/") << QString() << "socket"
                                            << "Null Remote Address" << OldHeader << OldBody;
    QTest::newRow("connection refused") << QByteArray("http://127.0.0.1:%2/") << QString() << "socket"
                                        << "Connection Failed" << OldHeader << OldBody;
    QTest::newRow("port 0") << QByteArray("http://127.0.0.1:0/") << QString() << "socket"
                            << "9:The address is not available" << OldHeader << OldBody;
    QTest::newRow("port beyond 65535") << QByteArray("http://127.0.0.1:65616/") << QString() << "socket"
                                       << "9:The address is not available" << OldHeader << OldBody;
    QTest::newRow("header file cannot be created") << QByteArray("http://127.0.0.1:%1/") << WorkingFiles::Header << "plain"
                                                   << "Cannot create file " + WorkingFiles::Header << QByteArray() << OldBody;
    QTest::newRow("body file cannot be created") << QByteArray("http://127.0.0.1:%1/") << WorkingFiles::Body << "plain"
                                                 << "Cannot create file " + WorkingFiles::Body << header << QByteArray();
    QTest::newRow("body file cannot be written") << QByteArray("http://127.0.0.1:%1/") << "full" << "plain"
                                                 << "Cannot write file " + WorkingFiles::Body << header << QByteArray();
}

void TstTHttpClient::failures()
{
    QFETCH(QByteArray, url);
    QFETCH(QString, spoilt);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, body);
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer(ScriptedServer::AnyPath, Ok);
    url.replace("%1", QByteArray::number(server.port())).replace("%2", QByteArray::number(closedPort()));
    if (spoilt == "full") {
        QVERIFY(QFile::remove(m_dir->filePath(WorkingFiles::Body)));
        QVERIFY(QFile::link("/dev/full", m_dir->filePath(WorkingFiles::Body)));
    } else if (!spoilt.isEmpty()) {
        QVERIFY(QFile::remove(m_dir->filePath(spoilt)));
        QVERIFY(QDir(m_dir->path()).mkdir(spoilt));
    }
    THttpClient client;

    const Outcome outcome = attempt([&] { client.head(url); });

    QTEST(outcome.kind, "kind");
    QTEST(outcome.message, "message");
    if (!header.isNull())
        QCOMPARE(m_dir->read(WorkingFiles::Header), header);
    if (!body.isNull())
        QCOMPARE(m_dir->read(WorkingFiles::Body), body);
    QVERIFY(!client.isBusy());
}

// An abort (or a disconnect) from a handler that runs while the request
// waits, at each stage; the hook checks that it hit the intended stage.
void TstTHttpClient::aborts_data()
{
    QTest::addColumn<ExchangeStage>("stage");
    QTest::addColumn<bool>("disconnectOnly");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("host look-up") << ExchangeStage::LookingUp << false << "Host Lookup Canceled" << OldHeader
                                  << OldBody;
    QTest::newRow("connecting") << ExchangeStage::Connecting << false << "Connection Canceled" << OldHeader << OldBody;
    QTest::newRow("sending") << ExchangeStage::Sending << false << "Socket send aborted" << OldHeader << OldBody;
    QTest::newRow("header arriving") << ExchangeStage::ReadingHeader << false << "Socket readln aborted"
                                     << QByteArray("HTTP/1.0 200 OK\r\nServer: s\r\n") << OldBody;
    QTest::newRow("body arriving") << ExchangeStage::ReadingBody << false << "Socket capture aborted"
                                   << QByteArray("HTTP/1.0 200 OK\r\n\r\n") << QByteArray("part");
    QTest::newRow("disconnect alone, body arriving")
        << ExchangeStage::ReadingBody << true << "Socket capture aborted" << QByteArray("HTTP/1.0 200 OK\r\n\r\n")
        << QByteArray("part");
}

void TstTHttpClient::aborts()
{
    QFETCH(ExchangeStage, stage);
    QFETCH(bool, disconnectOnly);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, body);
    ScriptedServer server;
    QVERIFY(server.start());
    StalledListener stalled;
    QVERIFY(stalled.isValid());
    THttpClient client;
    ExchangeStage seen = ExchangeStage::Idle;
    auto cancel = [&] {
        seen = client.stage();
        if (disconnectOnly)
            client.disconnect();
        else
            client.abort();
    };
    // Waits until the client has stored what the server sent, then cancels.
    auto cancelOnceStored = [&](const QString &file, const QByteArray &bytes) {
        return [&, file, bytes] {
            QVERIFY(QTest::qWaitFor([&] { return m_dir->read(file) == bytes; }));
            cancel();
        };
    };

    QByteArray url = server.url("/");
    switch (stage) {
    case ExchangeStage::LookingUp:
        // The name's answer comes as an event, after this one.
        server.answer(ScriptedServer::AnyPath, Ok);
        url = "http://localhost:" + QByteArray::number(server.port()) + "/";
        QTimer::singleShot(0, cancel);
        break;
    case ExchangeStage::Connecting:
        url = stalled.url();
        QTimer::singleShot(0, cancel);
        break;
    case ExchangeStage::Sending:
        // Far more than the system buffers between client and server.
        server.setOnAccept(ScriptedServer::OnAccept::NeverRead);
        url = server.url('/' + QByteArray(32 << 20, 's'));
        server.when(ScriptedServer::Moment::FirstData, cancel);
        break;
    case ExchangeStage::ReadingHeader:
        server.stall(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\nServer: s\r\nX-Pa");
        server.when(ScriptedServer::Moment::Stalled, cancelOnceStored(WorkingFiles::Header, header));
        break;
    default:
        server.stall(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\n\r\npart");
        server.when(ScriptedServer::Moment::Stalled, cancelOnceStored(WorkingFiles::Body, body));
        break;
    }

    const Outcome outcome = attempt([&] { client.get(url); });

    QCOMPARE(seen, stage);
    QCOMPARE(outcome.kind, QStringLiteral("abort"));
    QTEST(outcome.message, "message");
    QCOMPARE(m_dir->read(WorkingFiles::Header), header);
    QCOMPARE(m_dir->read(WorkingFiles::Body), body);

    // The mark is gone: the next request runs normally.
    ScriptedServer next;
    QVERIFY(next.start());
    next.answer(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\n\r\nnext");
    client.get(next.url("/"));
    QCOMPARE(m_dir->read(WorkingFiles::Body), QByteArray("next"));
}

void TstTHttpClient::abortWhenIdle()
{
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer(ScriptedServer::AnyPath, Ok);
    THttpClient client;

    QVERIFY_THROWS_NO_EXCEPTION(client.abort());
    QVERIFY_THROWS_NO_EXCEPTION(client.disconnect());
    QCOMPARE(m_dir->read(WorkingFiles::Header), OldHeader);
    client.head("http://localhost:" + QByteArray::number(server.port()) + "/");
    QVERIFY_THROWS_NO_EXCEPTION(client.abort());
    client.head("http://localhost:" + QByteArray::number(server.port()) + "/");

    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(m_dir->read(WorkingFiles::Header), QByteArray("HTTP/1.0 200 OK\r\nServer: s\r\n\r\n"));
}

// A request made from a handler nested in a waiting one is refused at once
// and leaves the waiting one undisturbed.
void TstTHttpClient::secondRequestRefused()
{
    ScriptedServer server;
    QVERIFY(server.start());
    server.stall("/slow", "HTTP/1.0 200 OK\r\n", "X: slow\r\n\r\nslow body");
    server.answer(ScriptedServer::AnyPath, Ok);
    THttpClient client;
    Outcome nested;
    server.when(ScriptedServer::Moment::Stalled, [&] {
        nested = attempt([&] { client.get(server.url("/other")); });
        server.release();
    });

    client.head(server.url("/slow"));

    QCOMPARE(nested.kind, QStringLiteral("socket"));
    QCOMPARE(nested.message, QStringLiteral("Already connected"));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(m_dir->read(WorkingFiles::Header), QByteArray("HTTP/1.0 200 OK\r\nX: slow\r\n\r\n"));
    QCOMPARE(m_dir->read(WorkingFiles::Body), QByteArray("slow body"));
}

// The window's case: a request made from a handler of the running event
// loop, while a nested handler tells the application to quit (which ends
// QEventLoop::exec at once). The request still waits for its end or abort.
void TstTHttpClient::quitWhileWaiting_data()
{
    QTest::addColumn<bool>("abort");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("answer completes") << false << "none" << QByteArray("rest");
    QTest::newRow("then aborted") << true << "abort" << QByteArray("");
}

void TstTHttpClient::quitWhileWaiting()
{
    QFETCH(bool, abort);
    ScriptedServer server;
    QVERIFY(server.start());
    server.stall(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\n", "\r\nrest");
    THttpClient client;
    server.when(ScriptedServer::Moment::Stalled, [&] {
        QCoreApplication::quit();
        if (abort)
            client.abort();
        else
            server.release();
    });
    Outcome outcome{QStringLiteral("not returned"), QString()};
    QTimer::singleShot(0, [&] { outcome = attempt([&] { client.get(server.url("/")); }); });

    QCoreApplication::exec();

    QTEST(outcome.kind, "kind");
    if (!abort)
        QTEST(m_dir->read(WorkingFiles::Body), "body");
}

// The body goes to disk as it arrives; memory does not grow with it.
void TstTHttpClient::largeBodyStreams()
{
    constexpr qint64 Size = qint64(64) << 20;
    ScriptedServer server;
    QVERIFY(server.start());
    server.answerLarge(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\n\r\n", Size);
    THttpClient client;
    const qint64 before = residentBytes();
    qint64 peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = qMax(peak, residentBytes()); });
    sampler.start(2);

    client.get(server.url("/"));

    sampler.stop();
    QCOMPARE(QFileInfo(m_dir->filePath(WorkingFiles::Body)).size(), Size);
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer keeps freed memory in quarantine");
#endif
    QVERIFY2(peak - before < (16 << 20), qPrintable(QString::number(peak - before)));
}

void TstTHttpClient::connectionTimeOut()
{
    StalledListener stalled;
    QVERIFY(stalled.isValid());
    THttpClient client;
    client.TimeOut = 100;

    const Outcome outcome = attempt([&] { client.head(stalled.url()); });

    QCOMPARE(outcome.kind, QStringLiteral("socket"));
    QCOMPARE(outcome.message, QStringLiteral("Connection Timed out"));
    QCOMPARE(m_dir->read(WorkingFiles::Header), OldHeader);
}

void TstTHttpClient::tls_data()
{
    QTest::addColumn<QString>("names"); // the server certificate's subjectAltName
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("serverTls"); // false: a plain server that closes at once
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QString>("reason"); // empty: the request succeeds

    const QString ours = QStringLiteral("DNS:localhost,IP:127.0.0.1");
    QTest::newRow("trusted, by address") << ours << true << true << QByteArray("127.0.0.1") << QString();
    QTest::newRow("trusted, by name") << ours << true << true << QByteArray("localhost") << QString();
    QTest::newRow("unknown authority") << ours << false << true << QByteArray("127.0.0.1")
                                       << QSslError(QSslError::UnableToGetLocalIssuerCertificate).errorString();
    QTest::newRow("name mismatch") << QStringLiteral("DNS:elsewhere.test") << true << true << QByteArray("localhost")
                                   << QSslError(QSslError::HostNameMismatch).errorString();
    QTest::newRow("server closes during the handshake") << ours << true << false << QByteArray("127.0.0.1")
                                                        << QStringLiteral("The remote host closed the connection");
}

void TstTHttpClient::tls()
{
    QFETCH(QString, names);
    QFETCH(bool, trusted);
    QFETCH(bool, serverTls);
    QFETCH(QByteArray, host);
    QFETCH(QString, reason);
    const TestPki::Identity identity = m_pki->issue(names);
    QVERIFY(identity.isValid());
    ScriptedServer server;
    QVERIFY(serverTls ? server.startTls(identity.certificate, identity.key) : server.start());
    if (!serverTls)
        server.setOnAccept(ScriptedServer::OnAccept::Close);
    server.answer(ScriptedServer::AnyPath, Ok);
    THttpClient client;
    if (trusted)
        client.TlsConfiguration.addCaCertificate(m_pki->authority());

    const Outcome outcome = attempt(
        [&] { client.get("https://" + host + ':' + QByteArray::number(server.port()) + "/secure"); });

    if (reason.isNull()) {
        QCOMPARE(outcome.message, QString());
        QCOMPARE(server.requests(), QByteArrayList{requestFor("GET", "/secure", host)});
        QCOMPARE(m_dir->read(WorkingFiles::Header), QByteArray("HTTP/1.0 200 OK\r\nServer: s\r\n\r\n"));
        QCOMPARE(m_dir->read(WorkingFiles::Body), QByteArray("body"));
        return;
    }
    QCOMPARE(outcome.kind, QStringLiteral("socket"));
    QVERIFY2(outcome.message.startsWith("TLS handshake failed: ") && outcome.message.contains(reason),
             qPrintable(outcome.message));
    QCOMPARE(m_dir->read(WorkingFiles::Header), OldHeader);
    QCOMPARE(m_dir->read(WorkingFiles::Body), OldBody);
}

QTEST_GUILESS_MAIN(TstTHttpClient)
#include "tst_thttpclient.moc"
