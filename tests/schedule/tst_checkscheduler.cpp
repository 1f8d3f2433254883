// The scheduler and the single-URL check, driven directly against servers on
// several loopback addresses: limits on requests in flight, the GET fallback,
// retries, time limits, redirects and failures, each host's own settings,
// and the second chance of failures that may pass later.
#include "schedule/checkscheduler.h"
#include "closedport.h"
#include "loopbackserver.h"
#include "rununtildone.h"
#include "scriptedserver.h"
#include "stalledlistener.h"
#include "testpki.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QHash>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

QHostAddress loopback(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

CheckScheduler::Limits limits(int jobs)
{
    CheckScheduler::Limits result;
    result.jobs = jobs;
    return result;
}

HostSettings hostSettings(int perHost, UrlCheck::Methods methods = UrlCheck::Methods::HeadThenGet,
                          int timeoutMs = 5000)
{
    HostSettings result;
    result.perHost = perHost;
    result.methods = methods;
    result.timeoutMs = timeoutMs;
    return result;
}

// The same settings for every host, as a run gives them.
HostPolicy everyHost(int perHost, UrlCheck::Methods methods = UrlCheck::Methods::HeadThenGet, int timeoutMs = 5000)
{
    return HostPolicy(hostSettings(perHost, methods, timeoutMs));
}

QByteArrayList methodsOf(const QList<Request> &requests)
{
    QByteArrayList methods;
    for (const Request &request : requests)
        methods += request.method;
    return methods;
}

} // namespace

class TstCheckScheduler : public QObject
{
    Q_OBJECT

private slots:
    void limitsHonoured_data();
    void limitsHonoured();
    void startsInQueuedOrder();
    void getFallback_data();
    void getFallback();
    void retries_data();
    void retries();
    void retryPausesTheHost();
    void timeouts_data();
    void timeouts();
    void redirects_data();
    void redirects();
    void failures_data();
    void failures();
    void tlsVerified();
    void pageBodyKept();
    void settingsFollowTheirHost_data();
    void settingsFollowTheirHost();
    void secondChance_data();
    void secondChance();
    void secondChanceComesAfterTheRest();
    void stoppedRunAsksNothingAgain();
};

void TstCheckScheduler::limitsHonoured_data()
{
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("perHost");
    QTest::addColumn<int>("hosts");
    QTest::addColumn<int>("urlsPerHost");
    QTest::addColumn<int>("mostAtOnce");    // over all hosts
    QTest::addColumn<int>("mostPerHost");
    QTest::addColumn<bool>("perHostReached"); // where the per-host limit binds

    QTest::newRow("jobs bind on one host") << 3 << 10 << 1 << 12 << 3 << 3 << false;
    QTest::newRow("per-host binds on one host") << 10 << 2 << 1 << 8 << 2 << 2 << true;
    QTest::newRow("per-host binds over three hosts") << 10 << 2 << 3 << 6 << 6 << 2 << true;
    QTest::newRow("jobs bind below hosts times per-host") << 4 << 3 << 3 << 5 << 4 << 3 << false;
    QTest::newRow("one at a time") << 1 << 4 << 2 << 3 << 1 << 1 << false;
}

void TstCheckScheduler::limitsHonoured()
{
    QFETCH(int, jobs);
    QFETCH(int, perHost);
    QFETCH(int, hosts);
    QFETCH(int, urlsPerHost);
    QFETCH(int, mostAtOnce);
    QFETCH(int, mostPerHost);
    QFETCH(bool, perHostReached);

    LoopbackServer::OpenCount count;
    std::vector<std::unique_ptr<LoopbackServer>> servers;
    for (int i = 0; i < hosts; ++i) {
        auto server = std::make_unique<LoopbackServer>();
        QVERIFY(server->start(loopback(2 + i)));
        server->shareCount(&count);
        // Slow enough that the limits, not the server, decide how many overlap.
        server->setHandler([](const Request &) { return Reply{LoopbackServer::answer(200), 150}; });
        servers.push_back(std::move(server));
    }
    CheckScheduler scheduler(limits(jobs), everyHost(perHost));
    // Hosts interleaved, as links of a page usually are.
    for (int n = 0; n < urlsPerHost; ++n) {
        for (const auto &server : servers)
            scheduler.add(QUrl(QString::fromLatin1(server->url("/" + QByteArray::number(n)))));
    }
    QVERIFY(runUntilDone(scheduler, 15000));

    for (int job = 0; job < scheduler.jobCount(); ++job)
        QCOMPARE(scheduler.result(job).outcome.status, 200);
    QCOMPARE(count.most, mostAtOnce);
    for (const auto &server : servers) {
        QCOMPARE(server->requests().size(), urlsPerHost);
        QVERIFY2(server->mostOpen() <= mostPerHost, qPrintable(QString::number(server->mostOpen())));
    }
    if (perHostReached) {
        for (const auto &server : servers)
            QCOMPARE(server->mostOpen(), mostPerHost);
    }
}

void TstCheckScheduler::startsInQueuedOrder()
{
    LoopbackServer server;
    QVERIFY(server.start(loopback(2)));
    CheckScheduler scheduler(limits(1), everyHost(1));
    const QByteArrayList paths{"/c", "/a", "/b", "/a2"};
    for (const QByteArray &path : paths)
        scheduler.add(QUrl(QString::fromLatin1(server.url(path))));
    QVERIFY(runUntilDone(scheduler, 15000));
    QByteArrayList seen;
    for (const Request &request : server.requests())
        seen += request.path;
    QCOMPARE(seen, paths);
}

void TstCheckScheduler::getFallback_data()
{
    QTest::addColumn<int>("methods");
    QTest::addColumn<int>("headStatus");
    QTest::addColumn<int>("getStatus");
    QTest::addColumn<QByteArrayList>("asked");
    QTest::addColumn<int>("finalStatus");

    const int both = int(UrlCheck::Methods::HeadThenGet);
    QTest::newRow("405 to HEAD, GET works") << both << 405 << 200 << QByteArrayList{"HEAD", "GET"} << 200;
    QTest::newRow("501 to HEAD, GET works") << both << 501 << 200 << QByteArrayList{"HEAD", "GET"} << 200;
    QTest::newRow("405 to HEAD, GET fails too") << both << 405 << 403 << QByteArrayList{"HEAD", "GET"} << 403;
    QTest::newRow("404 to HEAD is final") << both << 404 << 200 << QByteArrayList{"HEAD"} << 404;
    QTest::newRow("200 to HEAD") << both << 200 << 500 << QByteArrayList{"HEAD"} << 200;
    QTest::newRow("head only keeps the 405") << int(UrlCheck::Methods::Head) << 405 << 200 << QByteArrayList{"HEAD"}
                                             << 405;
    QTest::newRow("get only") << int(UrlCheck::Methods::Get) << 405 << 200 << QByteArrayList{"GET"} << 200;
}

void TstCheckScheduler::getFallback()
{
    QFETCH(int, methods);
    QFETCH(int, headStatus);
    QFETCH(int, getStatus);
    QFETCH(QByteArrayList, asked);
    QFETCH(int, finalStatus);

    LoopbackServer server;
    QVERIFY(server.start(loopback(2)));
    server.setHandler([&](const Request &request) {
        // A GET answer has a body; it is not downloaded for a check.
        if (request.method == "GET")
            return Reply{LoopbackServer::answer(getStatus, {}, QByteArray(4096, 'x'))};
        return Reply{LoopbackServer::answer(headStatus)};
    });
    CheckScheduler scheduler(limits(4), everyHost(4, UrlCheck::Methods(methods)));
    scheduler.add(QUrl(QString::fromLatin1(server.url("/x"))));
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(methodsOf(server.requests()), asked);
    const CheckOutcome &outcome = scheduler.result(0).outcome;
    QCOMPARE(outcome.status, finalStatus);
    QCOMPARE(outcome.error, QString());
    QVERIFY(outcome.body.isEmpty());
}

void TstCheckScheduler::retries_data()
{
    QTest::addColumn<QByteArrayList>("answers"); // one per request, the last repeated
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("retryWaitMs");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("finalStatus");
    QTest::addColumn<int>("leastGapMs"); // between the first two requests

    const QByteArray busy1 = LoopbackServer::answer(429, "Retry-After: 1\r\n");
    const QByteArray unavailable = LoopbackServer::answer(503);
    const QByteArray ok = LoopbackServer::answer(200);
    QTest::newRow("429 waits for its Retry-After") << QByteArrayList{busy1, ok} << 2 << 0 << 2 << 200 << 950;
    QTest::newRow("503 without Retry-After backs off") << QByteArrayList{unavailable, ok} << 2 << 200 << 2 << 200
                                                       << 190;
    QTest::newRow("Retry-After 0") << QByteArrayList{LoopbackServer::answer(503, "Retry-After: 0\r\n"), ok} << 2
                                   << 5000 << 2 << 200 << 0;
    QTest::newRow("still busy after every retry") << QByteArrayList{LoopbackServer::answer(429, "Retry-After: 0\r\n")}
                                                  << 2 << 0 << 3 << 429 << 0;
    QTest::newRow("no retries") << QByteArrayList{unavailable, ok} << 0 << 0 << 1 << 503 << 0;
    QTest::newRow("other errors are not retried") << QByteArrayList{LoopbackServer::answer(500), ok} << 2 << 0 << 1
                                                  << 500 << 0;
}

void TstCheckScheduler::retries()
{
    QFETCH(QByteArrayList, answers);
    QFETCH(int, retries);
    QFETCH(int, retryWaitMs);
    QFETCH(int, requests);
    QFETCH(int, finalStatus);
    QFETCH(int, leastGapMs);

    LoopbackServer server;
    QVERIFY(server.start(loopback(2)));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    server.setHandler([&](const Request &) {
        arrivals += clock.elapsed();
        return Reply{answers.at(std::min(arrivals.size(), answers.size()) - 1)};
    });
    HostSettings host = hostSettings(4);
    host.retries = retries;
    CheckScheduler::Limits limit = limits(4);
    limit.retryWaitMs = retryWaitMs;
    CheckScheduler scheduler(limit, HostPolicy(host));
    scheduler.add(QUrl(QString::fromLatin1(server.url("/busy"))));
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(arrivals.size(), requests);
    QCOMPARE(scheduler.result(0).outcome.status, finalStatus);
    QCOMPARE(scheduler.result(0).retries, requests - 1);
    if (requests > 1)
        QVERIFY2(arrivals.at(1) - arrivals.at(0) >= leastGapMs, qPrintable(QString::number(arrivals.at(1) - arrivals.at(0))));
}

void TstCheckScheduler::retryPausesTheHost()
{
    // While one URL waits out a 429, its host gets nothing new; another host
    // goes on at once.
    LoopbackServer busy;
    LoopbackServer other;
    QVERIFY(busy.start(loopback(2)));
    QVERIFY(other.start(loopback(3)));
    QElapsedTimer clock;
    clock.start();
    QHash<QByteArray, qint64> firstArrival;
    bool answeredBusy = false;
    busy.setHandler([&](const Request &request) {
        firstArrival.insert(request.path, firstArrival.value(request.path, clock.elapsed()));
        if (request.path == "/first" && !answeredBusy) {
            answeredBusy = true;
            return Reply{LoopbackServer::answer(429, "Retry-After: 1\r\n")};
        }
        return Reply{LoopbackServer::answer(200)};
    });
    other.setHandler([&](const Request &request) {
        firstArrival.insert("other" + request.path, clock.elapsed());
        return Reply{LoopbackServer::answer(200)};
    });
    CheckScheduler scheduler(limits(4), everyHost(1));
    scheduler.add(QUrl(QString::fromLatin1(busy.url("/first"))));
    scheduler.add(QUrl(QString::fromLatin1(busy.url("/second"))));
    scheduler.add(QUrl(QString::fromLatin1(other.url("/x"))));
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(busy.requestCount("/first"), 2);
    QVERIFY2(firstArrival.value("/second") >= 950, qPrintable(QString::number(firstArrival.value("/second"))));
    QVERIFY2(firstArrival.value("other/x") < 900, qPrintable(QString::number(firstArrival.value("other/x"))));
    for (int job = 0; job < 3; ++job)
        QCOMPARE(scheduler.result(job).outcome.status, 200);
}

void TstCheckScheduler::timeouts_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("message");

    QTest::newRow("server accepts and never answers") << QStringLiteral("silent")
                                                      << QStringLiteral("timed out after 0.3 s waiting for the answer");
    QTest::newRow("server sends half a header") << QStringLiteral("half")
                                                << QStringLiteral("timed out after 0.3 s waiting for the answer");
    QTest::newRow("connection attempt hangs") << QStringLiteral("stalled")
                                              << QStringLiteral("timed out after 0.3 s connecting");
}

void TstCheckScheduler::timeouts()
{
    QFETCH(QString, where);
    QFETCH(QString, message);

    LoopbackServer server;
    QVERIFY(server.start(loopback(2)));
    server.setHandler([&](const Request &) {
        return Reply{where == u"half" ? QByteArray("HTTP/1.0 200 OK\r\nServer: x\r\n") : QByteArray(), 0, true};
    });
    StalledListener stalled;
    QVERIFY(stalled.isValid());
    const QByteArray url = where == u"stalled" ? stalled.url("/x") : server.url("/x");

    CheckScheduler scheduler(limits(4), everyHost(4, UrlCheck::Methods::HeadThenGet, 300));
    scheduler.add(QUrl(QString::fromLatin1(url)));
    QVERIFY(runUntilDone(scheduler, 5000));
    const CheckOutcome &outcome = scheduler.result(0).outcome;
    QVERIFY(!outcome.answered);
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.error, message);
}

void TstCheckScheduler::redirects_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("maxRedirects");
    QTest::addColumn<QByteArray>("finalPath"); // on the first server unless it starts with "other"
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("redirects");
    QTest::addColumn<QString>("error");

    QTest::newRow("chain to a page") << QByteArray("/chain/1") << 20 << QByteArray("/chain/end") << 200 << 2
                                     << QString();
    QTest::newRow("relative location with ..") << QByteArray("/dir/sub/rel") << 20 << QByteArray("/dir/target")
                                               << 200 << 1 << QString();
    QTest::newRow("page name only") << QByteArray("/dir/name") << 20 << QByteArray("/dir/target") << 200 << 1
                                    << QString();
    QTest::newRow("to another host") << QByteArray("/away") << 20 << QByteArray("other/landed") << 200 << 1
                                     << QString();
    QTest::newRow("loop of two") << QByteArray("/loop/a") << 20 << QByteArray("/loop/b") << 302 << 1
                                 << QStringLiteral("redirect loop back to %1/loop/a");
    QTest::newRow("to itself") << QByteArray("/self") << 20 << QByteArray("/self") << 301 << 0
                               << QStringLiteral("redirect loop back to %1/self");
    QTest::newRow("endless chain stops at the limit") << QByteArray("/endless/0") << 3 << QByteArray("/endless/3")
                                                      << 302 << 3 << QStringLiteral("more than 3 redirects");
    QTest::newRow("redirect without location is final") << QByteArray("/nowhere") << 20 << QByteArray("/nowhere")
                                                        << 302 << 0 << QString();
    QTest::newRow("to a mail address") << QByteArray("/mail") << 20 << QByteArray("/mail") << 302 << 0
                                       << QStringLiteral("redirect to mailto:a@b.test cannot be followed");
}

void TstCheckScheduler::redirects()
{
    QFETCH(QByteArray, start);
    QFETCH(int, maxRedirects);
    QFETCH(QByteArray, finalPath);
    QFETCH(int, status);
    QFETCH(int, redirects);
    QFETCH(QString, error);

    LoopbackServer server;
    LoopbackServer other;
    QVERIFY(server.start(loopback(2)));
    QVERIFY(other.start(loopback(3)));
    const auto moved = [](int code, const QByteArray &location) {
        return Reply{LoopbackServer::answer(code, "Location: " + location + "\r\n")};
    };
    server.setHandler([&](const Request &request) {
        const QByteArray &path = request.path;
        if (path == "/chain/1") return moved(301, server.url("/chain/2"));
        if (path == "/chain/2") return moved(302, "/chain/end");
        if (path == "/dir/sub/rel") return moved(307, "../target");
        if (path == "/dir/name") return moved(308, "target");
        if (path == "/away") return moved(302, other.url("/landed"));
        if (path == "/loop/a") return moved(302, "/loop/b");
        if (path == "/loop/b") return moved(302, server.url("/loop/a#again"));
        if (path == "/self") return moved(301, "/self");
        if (path.startsWith("/endless/"))
            return moved(302, "/endless/" + QByteArray::number(path.mid(9).toInt() + 1));
        if (path == "/nowhere") return Reply{LoopbackServer::answer(302)};
        if (path == "/mail") return moved(302, "mailto:a@b.test");
        return Reply{LoopbackServer::answer(200)};
    });
    HostSettings host = hostSettings(4);
    host.maxRedirects = maxRedirects;
    CheckScheduler scheduler(limits(4), HostPolicy(host));
    scheduler.add(QUrl(QString::fromLatin1(server.url(start))));
    QVERIFY(runUntilDone(scheduler, 15000));

    const CheckOutcome &outcome = scheduler.result(0).outcome;
    const QByteArray expectedUrl = finalPath.startsWith("other") ? other.url(finalPath.mid(5)) : server.url(finalPath);
    QCOMPARE(outcome.finalUrl.toEncoded(), expectedUrl);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.redirects, redirects);
    QCOMPARE(outcome.error, error.contains(u"%1") ? error.arg(QString::fromLatin1(server.url(""))) : error);
    // HEAD stays HEAD along the way.
    for (const Request &request : server.requests() + other.requests())
        QCOMPARE(request.method, QByteArray("HEAD"));
}

void TstCheckScheduler::failures_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QString>("error"); // how it starts

    const quint16 closed = closedPort(loopback(2));
    QTest::newRow("connection refused") << "http://127.0.0.2:" + QByteArray::number(closed) + "/"
                                        << QStringLiteral("Failed to connect to 127.0.0.2 port %1: Connection refused").arg(closed);
    // A name longer than DNS allows: the C library refuses it without asking
    // any server, so no query leaves the machine.
    const QByteArray label(60, 'a');
    QTest::newRow("no such host") << "http://" + label + '.' + label + '.' + label + '.' + label + '.' + label
                                         + ".invalid/"
                                  << QStringLiteral("Could not resolve host: ");
}

void TstCheckScheduler::failures()
{
    QFETCH(QByteArray, url);
    QFETCH(QString, error);

    CheckScheduler scheduler(limits(4), everyHost(4));
    scheduler.add(QUrl(QString::fromLatin1(url)));
    QVERIFY(runUntilDone(scheduler, 15000));
    const CheckOutcome &outcome = scheduler.result(0).outcome;
    QVERIFY(!outcome.answered);
    QCOMPARE(outcome.status, 0);
    QVERIFY2(outcome.error.startsWith(error), qPrintable(outcome.error));
}

void TstCheckScheduler::tlsVerified()
{
    TestPki pki;
    QVERIFY2(pki.isValid(), qPrintable(pki.errorString()));
    const TestPki::Identity identity = pki.issue(QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY(identity.isValid());
    ScriptedServer server;
    QVERIFY(server.startTls(identity.certificate, identity.key));
    server.answer(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\n\r\n");
    const QUrl url(QString::fromLatin1(server.url("/secure")));

    CheckScheduler untrusted(limits(4), everyHost(4));
    untrusted.add(url);
    QVERIFY(runUntilDone(untrusted, 15000));
    QVERIFY2(untrusted.result(0).outcome.error.startsWith(u"TLS handshake failed: "),
             qPrintable(untrusted.result(0).outcome.error));
    QCOMPARE(untrusted.result(0).outcome.status, 0);

    QTemporaryDir dir;
    QFile authority(dir.filePath(QStringLiteral("authority.pem")));
    QVERIFY(authority.open(QIODevice::WriteOnly));
    authority.write(pki.authority().toPem());
    authority.close();
    TransportSettings trusting;
    trusting.caFiles = QStringList{authority.fileName()};
    CheckScheduler trusted(limits(4), everyHost(4), {}, trusting);
    QString error;
    QVERIFY2(trusted.transport().prepare(&error), qPrintable(error));
    trusted.add(url);
    QVERIFY(runUntilDone(trusted, 15000));
    QCOMPARE(trusted.result(0).outcome.error, QString());
    QCOMPARE(trusted.result(0).outcome.status, 200);
}

void TstCheckScheduler::pageBodyKept()
{
    LoopbackServer server;
    QVERIFY(server.start(loopback(2)));
    const QByteArray page = "<a href=\"x\">x</a>" + QByteArray(100000, ' ');
    server.setHandler([&](const Request &) { return Reply{LoopbackServer::answer(200, {}, page)}; });
    CheckScheduler scheduler(limits(4), everyHost(4, UrlCheck::Methods::Head));
    scheduler.add(QUrl(QString::fromLatin1(server.url("/page"))), 1 << 20);
    scheduler.add(QUrl(QString::fromLatin1(server.url("/cut"))), 1000);
    QVERIFY(runUntilDone(scheduler, 15000));
    QCOMPARE(methodsOf(server.requests()), (QByteArrayList{"GET", "GET"}));
    QCOMPARE(scheduler.result(0).outcome.body, page);
    QCOMPARE(scheduler.result(1).outcome.body, page.left(1000));
    QCOMPARE(scheduler.result(1).outcome.status, 200);
}

void TstCheckScheduler::settingsFollowTheirHost_data()
{
    // Host a (127.0.0.2) and host b (127.0.0.3) are given different values
    // of one setting; /hops/N on either redirects to b's /hops/N-1.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("forA");
    QTest::addColumn<int>("forB");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<QByteArrayList>("urls");        // "a/path"
    QTest::addColumn<QStringList>("outcomes");       // the error, else the status and whether it is fine
    QTest::addColumn<QByteArrayList>("requests");    // as they arrived; empty: not compared
    QTest::addColumn<QList<int>>("mostOpen");        // at a and at b at once; empty: not compared

    const int head = int(UrlCheck::Methods::Head);
    const int get = int(UrlCheck::Methods::Get);
    QTest::newRow("requests at once: each host's own")
        << "perHost" << 1 << 3 << 8
        << QByteArrayList{"a/ok", "b/ok", "a/ok", "b/ok", "a/ok", "b/ok", "a/ok", "b/ok"}
        << QStringList(8, QStringLiteral("200 fine")) << QByteArrayList{} << QList<int>{1, 3};
    QTest::newRow("retries: the link's host's")
        << "retries" << 0 << 2 << 1 << QByteArrayList{"a/busy", "b/busy"}
        << QStringList{QStringLiteral("503 not fine"), QStringLiteral("503 not fine")}
        << QByteArrayList{"a HEAD /busy", "b HEAD /busy", "b HEAD /busy", "b HEAD /busy"} << QList<int>{};
    QTest::newRow("redirects: the link's host's limit, wherever they lead")
        << "maxRedirects" << 1 << 5 << 1 << QByteArrayList{"a/hops/3", "b/hops/3"}
        << QStringList{QStringLiteral("more than 1 redirects"), QStringLiteral("200 fine")}
        << QByteArrayList{"a HEAD /hops/3", "b HEAD /hops/2", "b HEAD /hops/3", "b HEAD /hops/2", "b HEAD /hops/1",
                          "b HEAD /hops/0"}
        << QList<int>{};
    QTest::newRow("methods: each request's host's")
        << "methods" << get << head << 1 << QByteArrayList{"a/hops/1", "b/hops/1"}
        << QStringList{QStringLiteral("200 fine"), QStringLiteral("200 fine")}
        << QByteArrayList{"a GET /hops/1", "b HEAD /hops/0", "b HEAD /hops/1", "b HEAD /hops/0"} << QList<int>{};
    QTest::newRow("time limit: each request's host's, also after a redirect")
        << "timeoutMs" << 300 << 3000 << 1 << QByteArrayList{"a/slow", "b/slow", "a/slow-at-b"}
        << QStringList{QStringLiteral("timed out after 0.3 s waiting for the answer"), QStringLiteral("200 fine"),
                       QStringLiteral("200 fine")}
        << QByteArrayList{"a HEAD /slow", "b HEAD /slow", "a HEAD /slow-at-b", "b HEAD /slow"} << QList<int>{};
    QTest::newRow("accepted codes: the final answer's host's")
        << "accept" << 200 << 404 << 1 << QByteArrayList{"a/missing", "b/missing", "a/hops/1"}
        << QStringList{QStringLiteral("404 not fine"), QStringLiteral("404 fine"), QStringLiteral("200 not fine")}
        << QByteArrayList{} << QList<int>{};
}

void TstCheckScheduler::settingsFollowTheirHost()
{
    QFETCH(QString, setting);
    QFETCH(int, forA);
    QFETCH(int, forB);
    QFETCH(int, jobs);
    QFETCH(QByteArrayList, urls);
    QFETCH(QStringList, outcomes);
    QFETCH(QByteArrayList, requests);
    QFETCH(QList<int>, mostOpen);

    LoopbackServer a;
    LoopbackServer b;
    QVERIFY(a.start(loopback(2)));
    QVERIFY(b.start(loopback(3)));
    QByteArrayList arrived;
    const auto handler = [&](const QByteArray &name) {
        return [&, name](const Request &request) {
            arrived += name + ' ' + request.method + ' ' + request.path;
            const QByteArray &path = request.path;
            if (path == "/ok") // slow enough that the limits, not the server, decide how many overlap
                return Reply{LoopbackServer::answer(200), 150};
            if (path == "/busy")
                return Reply{LoopbackServer::answer(503)};
            if (path == "/missing")
                return Reply{LoopbackServer::answer(404)};
            if (path == "/slow")
                return Reply{LoopbackServer::answer(200), 600};
            if (path == "/slow-at-b")
                return Reply{LoopbackServer::answer(302, "Location: " + b.url("/slow") + "\r\n")};
            if (const int hops = path.mid(6).toInt(); path.startsWith("/hops/") && hops > 0)
                return Reply{LoopbackServer::answer(302, "Location: " + b.url("/hops/" + QByteArray::number(hops - 1)) + "\r\n")};
            return Reply{LoopbackServer::answer(200)};
        };
    };
    a.setHandler(handler("a"));
    b.setHandler(handler("b"));

    const auto given = [&](int value) {
        HostSettings host = hostSettings(4);
        host.accept = *AcceptCodes::parse(u"200..299", nullptr);
        if (setting == u"perHost")
            host.perHost = value;
        else if (setting == u"retries")
            host.retries = value;
        else if (setting == u"maxRedirects")
            host.maxRedirects = value;
        else if (setting == u"methods")
            host.methods = UrlCheck::Methods(value);
        else if (setting == u"timeoutMs")
            host.timeoutMs = value;
        else if (setting == u"accept")
            host.accept = *AcceptCodes::parse(QString::number(value), nullptr);
        return host;
    };
    HostPolicy policy(hostSettings(4));
    policy.setHost(QStringLiteral("127.0.0.2"), given(forA));
    policy.setHost(QStringLiteral("127.0.0.3"), given(forB));
    CheckScheduler::Limits limit = limits(jobs);
    limit.retryWaitMs = 0;
    CheckScheduler scheduler(limit, policy);
    for (const QByteArray &url : urls)
        scheduler.add(QUrl(QString::fromLatin1((url.startsWith("a/") ? a : b).url(url.mid(1)))));
    QVERIFY(runUntilDone(scheduler, 15000));

    QStringList got;
    for (int job = 0; job < scheduler.jobCount(); ++job) {
        const CheckOutcome &outcome = scheduler.result(job).outcome;
        const bool fine = scheduler.hostPolicy().acceptFor(outcome.finalUrl).accepts(outcome.status);
        got += !outcome.error.isEmpty() ? outcome.error
                                        : QStringLiteral("%1 %2").arg(outcome.status).arg(fine ? "fine" : "not fine");
    }
    QCOMPARE(got, outcomes);
    if (!requests.isEmpty())
        QCOMPARE(arrived, requests);
    if (!mostOpen.isEmpty())
        QCOMPARE((QList<int>{a.mostOpen(), b.mostOpen()}), mostOpen);
}

void TstCheckScheduler::secondChance_data()
{
    QTest::addColumn<QString>("where");          // "server", "refused" or "nohost"
    QTest::addColumn<QByteArrayList>("answers"); // the server's, one per request, the last repeated; "" never answers
    QTest::addColumn<int>("recheckDelayMs");
    QTest::addColumn<bool>("rechecked");
    QTest::addColumn<int>("requests"); // that reached the server
    QTest::addColumn<int>("finalStatus");

    const QByteArray ok = LoopbackServer::answer(200);
    const QByteArray error = LoopbackServer::answer(500);
    const QByteArrayList none;
    QTest::newRow("500, then 200 at the end") << "server" << QByteArrayList{error, ok} << 50 << true << 2 << 200;
    QTest::newRow("500 twice: the second stands") << "server" << QByteArrayList{error} << 50 << true << 2 << 500;
    QTest::newRow("503 after its retry, then 200")
        << "server" << QByteArrayList{LoopbackServer::answer(503, "Retry-After: 0\r\n"), LoopbackServer::answer(503), ok}
        << 50 << true << 3 << 200;
    QTest::newRow("429 after its retry, then 200")
        << "server" << QByteArrayList{LoopbackServer::answer(429, "Retry-After: 0\r\n"), LoopbackServer::answer(429), ok}
        << 50 << true << 3 << 200;
    QTest::newRow("a timeout, then an answer") << "server" << QByteArrayList{QByteArray(), ok} << 50 << true << 2 << 200;
    QTest::newRow("404: judged at once") << "server" << QByteArrayList{LoopbackServer::answer(404), ok} << 50 << false
                                         << 1 << 404;
    QTest::newRow("fine: nothing asked again") << "server" << QByteArrayList{ok} << 50 << false << 1 << 200;
    QTest::newRow("no second chance asked for") << "server" << QByteArrayList{error, ok} << -1 << false << 1 << 500;
    QTest::newRow("connection refused: asked again") << "refused" << none << 50 << true << 0 << 0;
    QTest::newRow("a host that does not exist: not asked again") << "nohost" << none << 50 << false << 0 << 0;
}

void TstCheckScheduler::secondChance()
{
    QFETCH(QString, where);
    QFETCH(QByteArrayList, answers);
    QFETCH(int, recheckDelayMs);
    QFETCH(bool, rechecked);
    QFETCH(int, requests);
    QFETCH(int, finalStatus);

    LoopbackServer server;
    QVERIFY(server.start(loopback(2)));
    int arrived = 0;
    server.setHandler([&](const Request &) {
        const QByteArray &bytes = answers.at(std::min<qsizetype>(++arrived, answers.size()) - 1);
        return Reply{bytes, 0, bytes.isEmpty()};
    });
    QByteArray url = server.url("/x");
    if (where == u"refused")
        url = "http://127.0.0.3:" + QByteArray::number(closedPort(loopback(3))) + "/";
    const QByteArray label(60, 'a');
    if (where == u"nohost") // longer than DNS allows: refused without a query
        url = "http://" + label + '.' + label + '.' + label + '.' + label + '.' + label + ".invalid/";
    HostSettings host = hostSettings(4, UrlCheck::Methods::HeadThenGet, 300);
    host.retries = 1;
    CheckScheduler::Limits limit = limits(4);
    limit.retryWaitMs = 0;
    limit.recheckDelayMs = recheckDelayMs;
    CheckScheduler scheduler(limit, HostPolicy(host));
    scheduler.add(QUrl(QString::fromLatin1(url)));
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(scheduler.result(0).rechecked, rechecked);
    QCOMPARE(arrived, requests);
    QCOMPARE(scheduler.result(0).outcome.status, finalStatus);
    QCOMPARE(scheduler.recheckCount(), 0);
}

void TstCheckScheduler::secondChanceComesAfterTheRest()
{
    // A failure waits for every other check, slow ones too, and then for the
    // pause, once for all of them.
    LoopbackServer flaky;
    LoopbackServer slow;
    QVERIFY(flaky.start(loopback(2)));
    QVERIFY(slow.start(loopback(3)));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> flakyArrivals;
    flaky.setHandler([&](const Request &) {
        flakyArrivals += clock.elapsed();
        return Reply{LoopbackServer::answer(flakyArrivals.size() <= 2 ? 502 : 200)};
    });
    qint64 slowAnswered = -1;
    slow.setHandler([&](const Request &) {
        QTimer::singleShot(400, [&] { slowAnswered = clock.elapsed(); });
        return Reply{LoopbackServer::answer(200), 400};
    });
    CheckScheduler::Limits limit = limits(4);
    limit.recheckDelayMs = 300;
    CheckScheduler scheduler(limit, everyHost(4));
    scheduler.add(QUrl(QString::fromLatin1(flaky.url("/a"))));
    scheduler.add(QUrl(QString::fromLatin1(flaky.url("/b"))));
    scheduler.add(QUrl(QString::fromLatin1(slow.url("/slow"))));
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(flakyArrivals.size(), 4);
    QVERIFY(slowAnswered > 0);
    QVERIFY2(flakyArrivals.at(2) >= slowAnswered + 250,
             qPrintable(QStringLiteral("%1 after %2").arg(flakyArrivals.at(2)).arg(slowAnswered)));
    // Both together, after one pause.
    QVERIFY2(flakyArrivals.at(3) - flakyArrivals.at(2) < 250, qPrintable(QString::number(flakyArrivals.at(3))));
    for (int job = 0; job < 3; ++job)
        QCOMPARE(scheduler.result(job).outcome.status, 200);
    QVERIFY(scheduler.result(0).rechecked && scheduler.result(1).rechecked && !scheduler.result(2).rechecked);
}

void TstCheckScheduler::stoppedRunAsksNothingAgain()
{
    // Stopped during the pause: the failure is done as it was, at once.
    LoopbackServer server;
    QVERIFY(server.start(loopback(2)));
    server.setHandler([&](const Request &) { return Reply{LoopbackServer::answer(500)}; });
    CheckScheduler::Limits limit = limits(4);
    limit.recheckDelayMs = 60000;
    CheckScheduler scheduler(limit, everyHost(4));
    scheduler.add(QUrl(QString::fromLatin1(server.url("/x"))));
    QTRY_COMPARE_WITH_TIMEOUT(scheduler.recheckCount(), 1, 5000);
    QVERIFY(!scheduler.isDone(0));
    bool stopped = false;
    connect(&scheduler, &CheckScheduler::stopped, this, [&] {
        stopped = true;
        QVERIFY(scheduler.isDone(0)); // done before the run hears it has stopped
    });
    scheduler.stopStarting();
    QTRY_VERIFY_WITH_TIMEOUT(stopped, 2000);
    QCOMPARE(scheduler.result(0).outcome.status, 500);
    QVERIFY(!scheduler.result(0).rechecked);
    QCOMPARE(server.requestCount("/x"), 1);
}

QTEST_GUILESS_MAIN(TstCheckScheduler)
#include "tst_checkscheduler.moc"
