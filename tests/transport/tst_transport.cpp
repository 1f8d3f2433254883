// The batch checker's transport on libcurl, driven through the scheduler
// against servers of ours: proxies (given and from the environment), headers
// and logins, cookies, HTTP/2 with many URLs over one connection, the rate
// per host, hostile answers (endless, compressed far past the limit,
// dripping), and a name with an IPv4 and an IPv6 address of which only one
// answers. LoopbackServer and ScriptedServer answer in HTTP/1.0 and close:
// every test here and in tst_checkscheduler also shows that such servers
// still work.
#include "schedule/checkscheduler.h"
#include "forwardproxy.h"
#include "loopbackserver.h"
#include "nginxserver.h"
#include "rununtildone.h"
#include "scriptedserver.h"
#include "stalledlistener.h"
#include "testpki.h"
#include "waitwatch.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <brotli/encode.h>
#include <zlib.h>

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

HostSettings hostSettings(int perHost, int timeoutMs = 5000)
{
    HostSettings result;
    result.perHost = perHost;
    result.timeoutMs = timeoutMs;
    return result;
}

// The same settings for every host, as a run gives them.
HostPolicy everyHost(int perHost, int timeoutMs = 5000)
{
    return HostPolicy(hostSettings(perHost, timeoutMs));
}

QUrl urlOf(const QByteArray &text)
{
    return QUrl(QString::fromLatin1(text));
}

// The value of a request's header field, or a null array.
QByteArray fieldOf(const QByteArray &request, const QByteArray &name)
{
    for (const QByteArray &line : request.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// `size` zero bytes compressed as gzip or brotli, made a piece at a time.
QByteArray gzipOfZeros(qint64 size)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    for (qint64 left = size; left >= 0;) {
        const qint64 piece = std::min<qint64>(left, zeros.size());
        stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
        stream.avail_in = uInt(piece);
        left -= piece;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH || result == Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    return out;
}

QByteArray brotliOfZeros(qint64 size)
{
    BrotliEncoderState *state = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    BrotliEncoderSetParameter(state, BROTLI_PARAM_QUALITY, 5);
    QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    for (qint64 left = size; ;) {
        const qint64 piece = std::min<qint64>(left, zeros.size());
        left -= piece;
        size_t inLeft = size_t(piece);
        const uint8_t *in = reinterpret_cast<const uint8_t *>(zeros.constData());
        const BrotliEncoderOperation op = left == 0 ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
        do {
            size_t outLeft = 0;
            BrotliEncoderCompressStream(state, op, &inLeft, &in, &outLeft, nullptr, nullptr);
            size_t got = 0;
            while (const uint8_t *bytes = BrotliEncoderTakeOutput(state, &got)) {
                if (got == 0)
                    break;
                out.append(reinterpret_cast<const char *>(bytes), qsizetype(got));
            }
        } while (inLeft > 0 || (op == BROTLI_OPERATION_FINISH && !BrotliEncoderIsFinished(state)));
        if (left == 0)
            break;
    }
    BrotliEncoderDestroyInstance(state);
    return out;
}

} // namespace

class TstTransport : public QObject
{
    Q_OBJECT

private slots:
    void proxies_data();
    void proxies();
    void headersAndLogins();
    void eachHostsOwnOptionsOnReusedHandles();
    void hostsOwnSecretsStayWithTheirHost_data();
    void hostsOwnSecretsStayWithTheirHost();
    void cookiesGoBackToTheirHost();
    void http2ManyUrlsOverOneConnection();
    void rateLimit_data();
    void rateLimit();
    void hostileAnswers_data();
    void hostileAnswers();
    void drippingServerEndsAtTimeout();
    void eitherAddressOfAName_data();
    void eitherAddressOfAName();
};

void TstTransport::proxies_data()
{
    QTest::addColumn<QString>("how");           // option, environment, bypassed
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("proxySaw");   // the start of its request line; empty: nothing

    QTest::newRow("http through --proxy") << "option" << false << QByteArray("HEAD http://127.0.0.2:");
    QTest::newRow("https through --proxy: a tunnel") << "option" << true << QByteArray("CONNECT 127.0.0.1:");
    QTest::newRow("http_proxy of the environment") << "environment" << false << QByteArray("HEAD http://127.0.0.2:");
    QTest::newRow("https_proxy of the environment") << "environment" << true << QByteArray("CONNECT 127.0.0.1:");
    QTest::newRow("--no-proxy bypasses it") << "option-bypassed" << false << QByteArray();
    QTest::newRow("no_proxy of the environment bypasses it") << "environment-bypassed" << false << QByteArray();
}

void TstTransport::proxies()
{
    QFETCH(QString, how);
    QFETCH(bool, tls);
    QFETCH(QByteArray, proxySaw);

    ForwardProxy proxy;
    QVERIFY(proxy.start());
    LoopbackServer plain;
    QVERIFY(plain.start(loopback(2)));
    TestPki pki;
    QVERIFY2(pki.isValid(), qPrintable(pki.errorString()));
    const TestPki::Identity identity = pki.issue(QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    ScriptedServer secure;
    QVERIFY(secure.startTls(identity.certificate, identity.key));
    secure.answer(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\n\r\n");
    QTemporaryDir dir;
    QFile authority(dir.filePath(QStringLiteral("authority.pem")));
    QVERIFY(authority.open(QIODevice::WriteOnly));
    authority.write(pki.authority().toPem());
    authority.close();

    TransportSettings transport;
    transport.caFiles = {authority.fileName()};
    const bool bypassed = how.endsWith(u"-bypassed");
    const char *variable = tls ? "https_proxy" : "http_proxy";
    if (how.startsWith(u"option")) {
        transport.proxy = proxy.url();
        if (bypassed)
            transport.noProxy = "127.0.0.2";
    } else {
        qputenv(variable, proxy.url());
        if (bypassed)
            qputenv("no_proxy", "localhost,127.0.0.2");
    }
    const auto cleanEnvironment = qScopeGuard([&] {
        qunsetenv(variable);
        qunsetenv("no_proxy");
    });
    CheckScheduler scheduler(limits(4), everyHost(4), {}, transport);
    QString error;
    QVERIFY2(scheduler.transport().prepare(&error), qPrintable(error));
    scheduler.add(urlOf(tls ? secure.url("/secure") : plain.url("/plain")));
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(scheduler.result(0).outcome.error, QString());
    QCOMPARE(scheduler.result(0).outcome.status, 200);
    if (proxySaw.isEmpty()) {
        QCOMPARE(proxy.requestLines(), QList<QByteArray>());
    } else {
        QCOMPARE(proxy.requestLines().size(), 1);
        QVERIFY2(proxy.requestLines().first().startsWith(proxySaw), proxy.requestLines().first().constData());
    }
    // Through the proxy or not, the server answered the request.
    QCOMPARE(tls ? secure.requests().size() : plain.requests().size(), 1);
}

void TstTransport::headersAndLogins()
{
    // Headers and the login reach the host the URL names; a redirect to
    // another host carries the headers but neither the login nor the
    // Authorization and Cookie headers the user gave.
    LoopbackServer server;
    LoopbackServer other;
    QVERIFY(server.start(loopback(2)));
    QVERIFY(other.start(loopback(3)));
    server.setHandler([&](const Request &request) {
        if (request.path == "/away")
            return Reply{LoopbackServer::answer(302, "Location: " + other.url("/landed") + "\r\n")};
        return Reply{LoopbackServer::answer(200)};
    });
    QString error;
    const auto everywhere = parseBasicAuth(QStringLiteral("127\\.0\\.0\\.2 alice:s3cr3t:pw"), &error);
    QVERIFY2(everywhere, qPrintable(error));
    HostSettings host = hostSettings(1);
    host.request = RequestOptions("tester/1", {"X-Team: links", "Cookie: given=1"}, {*everywhere});
    CheckScheduler scheduler(limits(1), HostPolicy(host));
    scheduler.add(urlOf(server.url("/in")));
    // One request at a time, so /in's handle is reused for the next.
    scheduler.add(urlOf(other.url("/unmatched")));
    scheduler.add(urlOf(server.url("/away")));
    scheduler.add(QUrl(QStringLiteral("http://bob:pa55@127.0.0.3:%1/userinfo").arg(other.serverPort())));
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(server.requests().size(), 2);
    for (const Request &request : server.requests()) {
        QCOMPARE(fieldOf(request.bytes, "X-Team"), QByteArray("links"));
        QCOMPARE(fieldOf(request.bytes, "Cookie"), QByteArray("given=1"));
        QCOMPARE(fieldOf(request.bytes, "Authorization"), "Basic " + QByteArray("alice:s3cr3t:pw").toBase64());
        QCOMPARE(fieldOf(request.bytes, "User-Agent"), QByteArray("tester/1"));
    }
    QCOMPARE(other.requests().size(), 3);
    // A host the login's pattern does not match gets no login, though the
    // handle it went out on carried one the request before.
    const QByteArray unmatched = other.requests().at(0).bytes;
    QCOMPARE(other.requests().at(0).path, QByteArray("/unmatched"));
    QVERIFY2(fieldOf(unmatched, "Authorization").isNull(), unmatched.constData());
    QCOMPARE(fieldOf(unmatched, "X-Team"), QByteArray("links"));
    const QByteArray landed = other.requests().at(1).bytes;
    QCOMPARE(other.requests().at(1).path, QByteArray("/landed"));
    QCOMPARE(fieldOf(landed, "X-Team"), QByteArray("links"));
    QVERIFY2(fieldOf(landed, "Authorization").isNull(), landed.constData());
    QVERIFY2(fieldOf(landed, "Cookie").isNull(), landed.constData());
    // A login in the URL is sent to its host, and shown nowhere.
    QCOMPARE(fieldOf(other.requests().at(2).bytes, "Authorization"), "Basic " + QByteArray("bob:pa55").toBase64());
    QCOMPARE(scheduler.result(2).outcome.status, 200);
    QCOMPARE(scheduler.result(3).outcome.status, 200);
}

void TstTransport::eachHostsOwnOptionsOnReusedHandles()
{
    // Two hosts given different User-Agents, headers, logins and time
    // limits, asked in turns one request at a time: each request goes out
    // on the handle the one before used, and carries its own host's options
    // and none of the other's, also after a redirect from one to the other.
    LoopbackServer a;
    LoopbackServer b;
    QVERIFY(a.start(loopback(2)));
    QVERIFY(b.start(loopback(3)));
    const auto handler = [&](const Request &request) {
        if (request.path == "/slow")
            return Reply{LoopbackServer::answer(200), 600};
        if (request.path == "/away")
            return Reply{LoopbackServer::answer(302, "Location: " + b.url("/landed") + "\r\n")};
        return Reply{LoopbackServer::answer(200)};
    };
    a.setHandler(handler);
    b.setHandler(handler);
    QString error;
    const auto login = parseBasicAuth(QStringLiteral("alice:s3cr3t"), &error);
    QVERIFY2(login, qPrintable(error));
    HostSettings forA = hostSettings(1, 300);
    forA.request = RequestOptions("agent-a/1", {"X-Host: a", "X-Only-A: 1"}, {*login});
    HostSettings forB = hostSettings(1, 3000);
    forB.request = RequestOptions({}, {"X-Host: b"}, {});
    HostPolicy policy(hostSettings(1));
    policy.setHost(QStringLiteral("127.0.0.2"), forA);
    policy.setHost(QStringLiteral("127.0.0.3"), forB);
    CheckScheduler scheduler(limits(1), policy);
    // Two in a row of one host, then turns: a request of the same host's
    // options, and one of the other's, after each.
    const QByteArrayList urls{"a/1", "a/2", "b/1", "a/3", "b/2", "b/3", "a/slow", "b/slow", "a/away", "b/4"};
    for (const QByteArray &url : urls)
        scheduler.add(urlOf((url.startsWith("a/") ? a : b).url(url.mid(1))));
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(a.requests().size(), 5);
    for (const Request &request : a.requests()) {
        QCOMPARE(fieldOf(request.bytes, "X-Host"), QByteArray("a"));
        QCOMPARE(fieldOf(request.bytes, "X-Only-A"), QByteArray("1"));
        QCOMPARE(fieldOf(request.bytes, "User-Agent"), QByteArray("agent-a/1"));
        QCOMPARE(fieldOf(request.bytes, "Authorization"), "Basic " + QByteArray("alice:s3cr3t").toBase64());
    }
    QCOMPARE(b.requests().size(), 6);
    for (const Request &request : b.requests()) {
        QVERIFY2(fieldOf(request.bytes, "X-Host") == "b", request.bytes.constData());
        QVERIFY2(fieldOf(request.bytes, "X-Only-A").isNull(), request.bytes.constData());
        QVERIFY2(fieldOf(request.bytes, "User-Agent").isNull(), request.bytes.constData());
        QVERIFY2(fieldOf(request.bytes, "Authorization").isNull(), request.bytes.constData());
    }
    QCOMPARE(b.requests().at(4).path, QByteArray("/landed"));
    for (int job = 0; job < scheduler.jobCount(); ++job) {
        const CheckOutcome &outcome = scheduler.result(job).outcome;
        if (urls.at(job) == "a/slow") {
            QCOMPARE(outcome.error, QStringLiteral("timed out after 0.3 s waiting for the answer"));
        } else {
            QCOMPARE(outcome.error, QString());
            QCOMPARE(outcome.status, 200);
        }
    }
}

void TstTransport::hostsOwnSecretsStayWithTheirHost_data()
{
    // Host a (127.0.0.2) has headers of its own, an Authorization among
    // them, and a User-Agent; host c (127.0.0.4) a login of its own and an
    // empty X-Run; host b
    // (127.0.0.3) and an https host s (127.0.0.1) have the run's: a
    // User-Agent, X-Team, X-Run and a Cookie. /away on a and c leads to b,
    // /to-a and /to-c on b and s lead to a and c. Each request is written
    // "HOST PATH" and the fields it carried.
    QTest::addColumn<QByteArray>("link"); // "a/in": /in on a
    QTest::addColumn<QByteArrayList>("seen");

    const QByteArray ownA = " User-Agent=agent-a/1 Authorization=Bearer a-token X-Team=a X-Run=1";
    const QByteArray run = " User-Agent=run/1 X-Team=run X-Run=1";
    const QByteArray cookie = " Cookie=run=1";
    // c's own "X-Run:" takes the run's line away.
    const QByteArray carol = " User-Agent=run/1 Authorization=Basic " + QByteArray("carol:pw").toBase64() + " X-Team=run";
    QTest::newRow("the host's own, the run's merged by name, to the host")
        << QByteArray("a/in") << QByteArrayList{"a /in" + ownA + cookie};
    QTest::newRow("a redirect to another host: no secret of either")
        << QByteArray("a/away") << QByteArrayList{"a /away" + ownA + cookie, "b /landed" + run};
    QTest::newRow("a redirect into the host: its own secrets, not the run's")
        << QByteArray("b/to-a") << QByteArrayList{"b /to-a" + run + cookie, "a /landed" + ownA};
    QTest::newRow("a host's own login, to the host")
        << QByteArray("c/in") << QByteArrayList{"c /in" + carol + cookie};
    QTest::newRow("a host's own login, not to another host")
        << QByteArray("c/away") << QByteArrayList{"c /away" + carol + cookie, "b /landed" + run};
    QTest::newRow("a host's own login, after a redirect into the host")
        << QByteArray("b/to-c") << QByteArrayList{"b /to-c" + run + cookie, "c /landed" + carol};
    QTest::newRow("no secret over plain http after https")
        << QByteArray("s/to-a") << QByteArrayList{"a /landed User-Agent=agent-a/1 X-Team=a X-Run=1"};
}

void TstTransport::hostsOwnSecretsStayWithTheirHost()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArrayList, seen);

    LoopbackServer a;
    LoopbackServer b;
    LoopbackServer c;
    QVERIFY(a.start(loopback(2)));
    QVERIFY(b.start(loopback(3)));
    QVERIFY(c.start(loopback(4)));
    QByteArrayList arrived;
    const auto handler = [&](const QByteArray &name) {
        return [&, name](const Request &request) {
            QByteArray line = name + ' ' + request.path;
            for (const QByteArray field : {"User-Agent", "Authorization", "X-Team", "X-Run", "Cookie"}) {
                if (const QByteArray value = fieldOf(request.bytes, field); !value.isNull())
                    line += ' ' + field + '=' + value;
            }
            arrived += line;
            if (request.path == "/away")
                return Reply{LoopbackServer::answer(302, "Location: " + b.url("/landed") + "\r\n")};
            if (request.path == "/to-a")
                return Reply{LoopbackServer::answer(302, "Location: " + a.url("/landed") + "\r\n")};
            if (request.path == "/to-c")
                return Reply{LoopbackServer::answer(302, "Location: " + c.url("/landed") + "\r\n")};
            return Reply{LoopbackServer::answer(200)};
        };
    };
    a.setHandler(handler("a"));
    b.setHandler(handler("b"));
    c.setHandler(handler("c"));

    TestPki pki;
    QVERIFY2(pki.isValid(), qPrintable(pki.errorString()));
    const TestPki::Identity identity = pki.issue(QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    ScriptedServer secure;
    QVERIFY(secure.startTls(identity.certificate, identity.key));
    secure.answer("/to-a", "HTTP/1.0 302 Found\r\nLocation: " + a.url("/landed") + "\r\n\r\n");
    QTemporaryDir dir;
    QFile authority(dir.filePath(QStringLiteral("authority.pem")));
    QVERIFY(authority.open(QIODevice::WriteOnly));
    authority.write(pki.authority().toPem());
    authority.close();
    TransportSettings transport;
    transport.caFiles = {authority.fileName()};

    QString error;
    const auto login = parseBasicAuth(QStringLiteral("carol:pw"), &error);
    QVERIFY2(login, qPrintable(error));
    HostSettings every = hostSettings(1);
    // The run's User-Agent as a header line, which a's own takes the place of.
    every.request = RequestOptions({}, {"User-Agent: run/1", "X-Team: run", "X-Run: 1", "Cookie: run=1"}, {});
    HostSettings forA = every;
    forA.request = RequestOptions::forHost(every.request, "agent-a/1", {"x-team: a", "Authorization: Bearer a-token"},
                                           std::nullopt);
    HostSettings forC = every;
    forC.request = RequestOptions::forHost(every.request, {}, {"X-Run:"}, QList<BasicAuthRule>{*login});
    HostPolicy policy(every);
    QVERIFY(policy.setHost(QStringLiteral("127.0.0.2"), forA));
    QVERIFY(policy.setHost(QStringLiteral("127.0.0.4"), forC));
    CheckScheduler scheduler(limits(1), policy, {}, transport);
    QVERIFY2(scheduler.transport().prepare(&error), qPrintable(error));
    const QByteArray path = link.mid(1);
    const QHash<char, QByteArray> urls{{'a', a.url(path)}, {'b', b.url(path)}, {'c', c.url(path)},
                                       {'s', secure.url(path)}};
    scheduler.add(urlOf(urls.value(link.at(0))));
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(scheduler.result(0).outcome.error, QString());
    QCOMPARE(scheduler.result(0).outcome.status, 200);
    QCOMPARE(arrived, seen);
}

void TstTransport::cookiesGoBackToTheirHost()
{
    LoopbackServer server;
    LoopbackServer other;
    QVERIFY(server.start(loopback(2)));
    QVERIFY(other.start(loopback(3)));
    server.setHandler([](const Request &request) {
        if (request.path == "/login")
            return Reply{LoopbackServer::answer(302, "Set-Cookie: session=abc; Path=/\r\nLocation: /home\r\n")};
        return Reply{LoopbackServer::answer(200)};
    });
    CheckScheduler scheduler(limits(1), everyHost(1));
    scheduler.transport().addCookieLine("127.0.0.2\tFALSE\t/\tFALSE\t0\tgiven\tjar");
    scheduler.add(urlOf(server.url("/login")));
    scheduler.add(urlOf(server.url("/later")));
    scheduler.add(urlOf(other.url("/elsewhere")));
    QVERIFY(runUntilDone(scheduler, 15000));

    const QList<Request> requests = server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(fieldOf(requests.at(0).bytes, "Cookie"), QByteArray("given=jar"));
    // The redirect that set it and a later URL of the same host carry it.
    QVERIFY2(fieldOf(requests.at(1).bytes, "Cookie").contains("session=abc"), requests.at(1).bytes.constData());
    QVERIFY2(fieldOf(requests.at(2).bytes, "Cookie").contains("session=abc"), requests.at(2).bytes.constData());
    QVERIFY(fieldOf(other.requests().at(0).bytes, "Cookie").isNull());
    const QByteArray lines = scheduler.transport().cookieLines().join('\n');
    QVERIFY2(lines.contains("\tsession\tabc") && lines.contains("\tgiven\tjar"), lines.constData());
}

void TstTransport::http2ManyUrlsOverOneConnection()
{
    if (NginxServer::program().isEmpty())
        QSKIP("nginx is not installed (Debian package nginx-light): no HTTP/2 server to test against");
    TestPki pki;
    QVERIFY2(pki.isValid(), qPrintable(pki.errorString()));
    const TestPki::Identity identity = pki.issue(QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    NginxServer nginx;
    QString error;
    QVERIFY2(nginx.start(identity.certificate.toPem(), identity.key.toPem(), &error), qPrintable(error));
    QTemporaryDir dir;
    QFile authority(dir.filePath(QStringLiteral("authority.pem")));
    QVERIFY(authority.open(QIODevice::WriteOnly));
    authority.write(pki.authority().toPem());
    authority.close();

    TransportSettings transport;
    transport.caFiles = {authority.fileName()};
    CheckScheduler scheduler(limits(32), everyHost(32, 10000), {}, transport);
    QVERIFY2(scheduler.transport().prepare(&error), qPrintable(error));
    constexpr int Urls = 300;
    for (int i = 0; i < Urls; ++i)
        scheduler.add(urlOf(nginx.url("/page/" + QByteArray::number(i))));
    QVERIFY(runUntilDone(scheduler, 60000));

    for (int job = 0; job < Urls; ++job)
        QCOMPARE(scheduler.result(job).outcome.status, 200);
    const QList<QByteArray> log = nginx.accessLog();
    QCOMPARE(log.size(), Urls);
    QSet<QByteArray> connections;
    for (const QByteArray &line : log) {
        QVERIFY2(line.contains(" HTTP/2.0 HEAD /page/"), line.constData());
        connections.insert(line.left(line.indexOf(' ')));
    }
    QCOMPARE(connections.size(), 1);
}

void TstTransport::rateLimit_data()
{
    QTest::addColumn<double>("perSecond");  // --rate-limit; 0: none
    QTest::addColumn<bool>("firstIs429");   // the first URL is answered 429, Retry-After: 1, not retried
    QTest::addColumn<int>("perHost");
    QTest::addColumn<int>("leastGapMs");    // between any two requests to the host

    // The gaps are measured where the requests arrive, so each may be short
    // of the interval by the difference in their way there: the first one
    // also opens the connection, which on a loaded machine, or under a
    // sanitizer, took 15 ms more than the next.
    QTest::newRow("5 a second") << 5.0 << false << 8 << 170;
    QTest::newRow("a fraction: 2.5 a second") << 2.5 << false << 8 << 360;
    // One at a time, so that the later ones start after the 429.
    QTest::newRow("429 slows its host for the rest of the run") << 0.0 << true << 1 << 950;
}

void TstTransport::rateLimit()
{
    QFETCH(double, perSecond);
    QFETCH(bool, firstIs429);
    QFETCH(int, perHost);
    QFETCH(int, leastGapMs);

    LoopbackServer server;
    LoopbackServer other;
    QVERIFY(server.start(loopback(2)));
    QVERIFY(other.start(loopback(3)));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    server.setHandler([&](const Request &request) {
        arrivals += clock.elapsed();
        if (firstIs429 && request.path == "/0")
            return Reply{LoopbackServer::answer(429, "Retry-After: 1\r\n")};
        return Reply{LoopbackServer::answer(200)};
    });
    HostSettings host = hostSettings(perHost);
    host.ratePerHost = perSecond;
    host.retries = 0;
    CheckScheduler scheduler(limits(8), HostPolicy(host));
    constexpr int Urls = 4;
    for (int i = 0; i < Urls; ++i) {
        scheduler.add(urlOf(server.url("/" + QByteArray::number(i))));
        scheduler.add(urlOf(other.url("/" + QByteArray::number(i))));
    }
    QVERIFY(runUntilDone(scheduler, 15000));

    QCOMPARE(arrivals.size(), Urls);
    for (qsizetype i = 1; i < arrivals.size(); ++i) {
        const qint64 gap = arrivals.at(i) - arrivals.at(i - 1);
        QVERIFY2(gap >= leastGapMs, qPrintable(QStringLiteral("request %1 came %2 ms after the one before").arg(i).arg(gap)));
    }
    // The other host is not slowed by the first one's 429.
    QCOMPARE(other.requests().size(), Urls);
}

void TstTransport::hostileAnswers_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");   // empty: an endless stream of text
    constexpr qint64 Expanded = (qint64(256) << 20) / HostileScale;
    QTest::newRow("a page body that never ends") << QByteArray("HTTP/1.0 200 OK\r\n\r\n") << QByteArray();
    QTest::newRow("gzip expanding far past the limit")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n") << gzipOfZeros(Expanded);
    QTest::newRow("brotli expanding far past the limit")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Encoding: br\r\n\r\n") << brotliOfZeros(Expanded);
}

void TstTransport::hostileAnswers()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, body);

    ScriptedServer server;
    QVERIFY(server.start());
    if (body.isEmpty())
        server.stream("/page", header, QByteArray(1024, 'a'), ScriptedServer::Endless);
    else
        server.answer("/page", header + body);
    constexpr qsizetype Limit = 4 << 20;
    CheckScheduler scheduler(limits(4), everyHost(4, GiveUpMs));
    WaitWatch watch;
    scheduler.add(urlOf(server.url("/page")), Limit);
    QVERIFY(runUntilDone(scheduler, GiveUpMs + 5000));
    watch.stop();

    const CheckOutcome &outcome = scheduler.result(0).outcome;
    QCOMPARE(outcome.error, QString());
    QCOMPARE(outcome.status, 200);
    QCOMPARE(outcome.body.size(), Limit);
#ifndef KORVEL_UNDER_ASAN
    QVERIFY2(watch.memoryGrowth() < Limit + MaxMemoryGrowth, qPrintable(QString::number(watch.memoryGrowth())));
#endif
}

void TstTransport::drippingServerEndsAtTimeout()
{
    LoopbackServer server;
    QVERIFY(server.start(loopback(2)));
    server.setHandler([](const Request &) {
        Reply reply{LoopbackServer::answer(200, "X-Filler: " + QByteArray(100, 'x') + "\r\n")};
        reply.dripMs = 1000;
        return reply;
    });
    CheckScheduler scheduler(limits(4), everyHost(4, 1500));
    QElapsedTimer clock;
    clock.start();
    scheduler.add(urlOf(server.url("/drip")));
    QVERIFY(runUntilDone(scheduler, 10000));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(scheduler.result(0).outcome.error, QStringLiteral("timed out after 1.5 s waiting for the answer"));
}

// libcurl looks `localhost` up itself, never asking DNS, as both 127.0.0.1
// and ::1 (whatever /etc/hosts says). The check reaches the server on either
// address when the other one refuses the connection or leaves the attempt
// hanging: attempts on the two families race (happy eyeballs), so an address
// that never answers does not hold the check until its time limit.
void TstTransport::eitherAddressOfAName_data()
{
    QTest::addColumn<bool>("serverOnIpv6");
    QTest::addColumn<bool>("otherHangs");

    QTest::newRow("IPv4 answers, IPv6 refused") << false << false;
    QTest::newRow("IPv6 answers, IPv4 refused") << true << false;
    QTest::newRow("IPv4 answers, IPv6 hangs") << false << true;
    QTest::newRow("IPv6 answers, IPv4 hangs") << true << true;
}

void TstTransport::eitherAddressOfAName()
{
    QFETCH(bool, serverOnIpv6);
    QFETCH(bool, otherHangs);
    const QHostAddress ipv4(QHostAddress::LocalHost);
    const QHostAddress ipv6(QHostAddress::LocalHostIPv6);
    {
        QTcpServer probe;
        if (!probe.listen(ipv6))
            QSKIP(qPrintable(QStringLiteral("no IPv6 loopback (::1) on this machine: ") + probe.errorString()));
    }

    // The server on one address; on the other, the same port number either
    // closed or hanging.
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<StalledListener> stalled;
    for (int attempt = 0; attempt < 5 && !(server && (!otherHangs || stalled->isValid())); ++attempt) {
        server = std::make_unique<LoopbackServer>();
        QVERIFY(server->start(serverOnIpv6 ? ipv6 : ipv4));
        if (otherHangs)
            stalled = std::make_unique<StalledListener>(serverOnIpv6 ? ipv4 : ipv6, server->serverPort());
    }
    QVERIFY(!otherHangs || stalled->isValid());

    CheckScheduler scheduler(limits(1), everyHost(1, 5000));
    scheduler.add(QUrl(QStringLiteral("http://localhost:%1/page").arg(server->serverPort())));
    QVERIFY(runUntilDone(scheduler, 15000));
    QCOMPARE(scheduler.result(0).outcome.error, QString());
    QCOMPARE(scheduler.result(0).outcome.status, 200);
    QCOMPARE(server->requestCount("/page"), 1);
}

QTEST_GUILESS_MAIN(TstTransport)
#include "tst_transport.moc"
