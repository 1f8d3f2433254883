#include "everybyte.h"
#include "requestlines.h"
#include "scriptedserver.h"
#include "socketerror.h"
#include "temporaryworkdir.h"
#include "thttpclient.h"
#include "waitwatch.h"
#include "workingfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>


// The component against servers that misbehave on purpose: answers without
// end, a header of a million lines, every byte value where text belongs,
// a server that never reads, resets at every stage and a chain of a thousand
// redirects. Whatever the server does, the request must end (normally, by the
// user's abort, or with a message the user can read), the answer must go to
// disk as it arrives rather than pile up in memory, and the event loop must
// keep turning while the request waits.
class TstHostileServers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void endlessAnswers_data();
    void endlessAnswers();
    void millionLineHeader_data();
    void millionLineHeader();
    void everyByteValue_data();
    void everyByteValue();
    void serverNeverReads_data();
    void serverNeverReads();
    void resets_data();
    void resets();
    void redirectChain_data();
    void redirectChain();

private:
    std::unique_ptr<TemporaryWorkDir> m_dir;
};

namespace {

const QByteArray OldHeader = "old header\r\n";
const QByteArray OldBody = "old body";

// How long an endless answer runs when the server ends it, and how much of
// one arrives before the user aborts it.
constexpr qint64 ServerStopsAfter = (qint64(64) << 20) / HostileScale;
constexpr qint64 UserAbortsAfter = (qint64(16) << 20) / HostileScale;

qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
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
    } catch (const std::exception &e) {
        return {QStringLiteral("plain"), QString::fromUtf8(e.what())};
    }
}

// Runs the request with a WaitWatch around it.
Outcome watched(WaitWatch &watch, const std::function<void()> &request)
{
    const Outcome outcome = attempt(request);
    watch.stop();
    return outcome;
}

// A message the user can act on: words, not a bare number or an empty box.
bool isReadable(const QString &message)
{
    int letters = 0;
    for (QChar c : message)
        letters += c.isLetter() ? 1 : 0;
    return letters >= 5;
}

QByteArray fileHead(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

QByteArray fileTail(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    file.seek(qMax<qint64>(0, file.size() - size));
    return file.readAll();
}

// Aborts the client once the file has grown to at least `size` bytes, or
// after GiveUpMs at the latest: a component that kept an endless answer from
// the disk then fails the test instead of running on.
void abortOnceGrown(QTimer &poll, THttpClient &client, const QString &path, qint64 size)
{
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&client, &poll, path, size, waited] {
        if (QFileInfo(path).size() >= size || waited.hasExpired(GiveUpMs)) {
            poll.stop();
            client.abort();
        }
    });
    poll.start(2);
}

} // namespace

// The memory check comes last in a test: the sanitizer build keeps freed
// memory in quarantine, so there it is skipped and nothing after it runs.
#ifdef KORVEL_UNDER_ASAN
#define VERIFY_FLAT_MEMORY(watch) QSKIP("AddressSanitizer keeps freed memory: memory is not measured")
#else
#define VERIFY_FLAT_MEMORY(watch)                                                                  \
    QVERIFY2((watch).memoryGrowth() < MaxMemoryGrowth,                                             \
             qPrintable(QStringLiteral("memory grew by %1 bytes").arg((watch).memoryGrowth())))
#endif

#define VERIFY_LOOP_KEPT_TURNING(watch)                                                            \
    QVERIFY2((watch).longestStandstillMs() < MaxStandstillMs,                                      \
             qPrintable(QStringLiteral("event loop stood still for %1 ms").arg((watch).longestStandstillMs())))

void TstHostileServers::init()
{
    m_dir = std::make_unique<TemporaryWorkDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(m_dir->write(WorkingFiles::Header, OldHeader));
    QVERIFY(m_dir->write(WorkingFiles::Body, OldBody));
}

void TstHostileServers::cleanup()
{
    m_dir.reset();
}

// An answer that would never end: the server either gives up after a large
// amount (the answer is what arrived, all of it on disk) or goes on until the
// user aborts (the abort message of the stage, the bytes so far on disk).
void TstHostileServers::endlessAnswers_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("userAborts");
    QTest::addColumn<QString>("growing"); // the file the endless part goes to
    QTest::addColumn<QString>("message"); // the abort's; empty when the server stops

    const QByteArray statusStart = "HTTP/1.0 200 ";
    const QByteArray lineStart = "HTTP/1.0 200 OK\r\nServer: s\r\nX-Long: ";
    const QByteArray headerStart = "HTTP/1.0 200 OK\r\n";
    const QByteArray header = "HTTP/1.0 200 OK\r\nServer: s\r\n\r\n";
    const QByteArray line = "X-Again: 0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKL\r\n";
    const QString head = WorkingFiles::Header;
    const QString body = WorkingFiles::Body;
    const QString readln = QStringLiteral("Socket readln aborted");

    QTest::newRow("endless status line, server stops") << statusStart << QByteArray("O") << false << head << QString();
    QTest::newRow("endless status line, user aborts") << statusStart << QByteArray("O") << true << head << readln;
    QTest::newRow("endless header line, server stops") << lineStart << QByteArray("v") << false << head << QString();
    QTest::newRow("endless header line, user aborts") << lineStart << QByteArray("v") << true << head << readln;
    QTest::newRow("endless header, server stops") << headerStart << line << false << head << QString();
    QTest::newRow("endless header, user aborts") << headerStart << line << true << head << readln;
    QTest::newRow("endless body, server stops") << header << QByteArray("<p>body</p>\n") << false << body
                                                << QString();
    QTest::newRow("endless body, user aborts") << header << QByteArray("<p>body</p>\n") << true << body
                                               << QStringLiteral("Socket capture aborted");
}

void TstHostileServers::endlessAnswers()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, pattern);
    QFETCH(bool, userAborts);
    QFETCH(QString, growing);
    ScriptedServer server;
    QVERIFY(server.start());
    // A whole number of repetitions, so the last one on disk is whole.
    const qint64 amount = ServerStopsAfter / pattern.size() * pattern.size();
    server.stream("/endless", before, pattern, userAborts ? ScriptedServer::Endless : amount);
    server.answer("/next", "HTTP/1.0 200 OK\r\n\r\nnext");
    THttpClient client;
    QTimer poll;
    if (userAborts)
        abortOnceGrown(poll, client, m_dir->filePath(growing), UserAbortsAfter);

    WaitWatch watch;
    const Outcome outcome = watched(watch, [&] { client.get(server.url("/endless")); });

    const bool intoHeader = growing == WorkingFiles::Header;
    const QString grown = m_dir->filePath(growing);
    if (userAborts) {
        QCOMPARE(outcome.kind, QStringLiteral("abort"));
        QTEST(outcome.message, "message");
        QVERIFY(QFileInfo(grown).size() >= UserAbortsAfter);
        // The body file is only created anew once the header is whole.
        if (intoHeader)
            QCOMPARE(m_dir->read(WorkingFiles::Body), OldBody);
    } else {
        QCOMPARE(outcome.message, QString());
        QCOMPARE(QFileInfo(grown).size(), (intoHeader ? before.size() : 0) + amount);
        // Closed before the header ended: what arrived is the header.
        if (intoHeader)
            QCOMPARE(m_dir->read(WorkingFiles::Body), QByteArray(""));
    }
    if (intoHeader) {
        QCOMPARE(fileHead(grown, before.size()), before);
    } else {
        QCOMPARE(m_dir->read(WorkingFiles::Header), before);
    }
    // Byte for byte to the last: the end of the file is the pattern again.
    const QByteArray tail = fileTail(grown, pattern.size() * 64);
    QVERIFY(!tail.isEmpty());
    QCOMPARE(tail, pattern.repeated(64).right(tail.size()));
    QCOMPARE(server.requests().size(), 1);

    // Nothing is left over from it: the next request runs normally.
    client.get(server.url("/next"));
    QCOMPARE(m_dir->read(WorkingFiles::Body), QByteArray("next"));

    VERIFY_LOOP_KEPT_TURNING(watch);
    VERIFY_FLAT_MEMORY(watch);
}

// A million header lines, each one interpreted as it arrives: the header goes
// to disk whole, and only the last Location and Set-Cookie count.
void TstHostileServers::millionLineHeader_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArrayList>("requestLines");
    QTest::addColumn<QByteArray>("lastCookie"); // the Cookie line of the last request, "" for none
    QTest::addColumn<bool>("followed");

    QTest::newRow("ordinary lines, then a body")
        << QByteArray("HTTP/1.0 200 OK\r\n") << QByteArray("X-Line: 0123456789abcdefghijklm\r\n")
        << QByteArray("\r\nbody") << QByteArrayList{"GET /million HTTP/1.0"} << QByteArray("") << false;
    QTest::newRow("a million Location lines, the last followed")
        << QByteArray("HTTP/1.0 302 Found\r\n") << QByteArray("Location: /not-this-one/0123456\r\n")
        << QByteArray("Location: /final\r\n\r\n")
        << QByteArrayList{"GET /million HTTP/1.0", "GET /final HTTP/1.0"} << QByteArray("") << true;
    QTest::newRow("a million Set-Cookie lines, the last kept")
        << QByteArray("HTTP/1.0 302 Found\r\n") << QByteArray("Set-Cookie: not-this-one=0123456\r\n")
        << QByteArray("Set-Cookie: last=1\r\nLocation: /final\r\n\r\n")
        << QByteArrayList{"GET /million HTTP/1.0", "GET /final HTTP/1.0"} << QByteArray("Cookie: last=1") << true;
}

void TstHostileServers::millionLineHeader()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, after);
    QFETCH(QByteArrayList, requestLines);
    QFETCH(QByteArray, lastCookie);
    QFETCH(bool, followed);
    const QByteArray final = "HTTP/1.0 200 OK\r\nX: final\r\n\r\nfinal page";
    ScriptedServer server;
    QVERIFY(server.start());
    server.stream("/million", before, line, MillionLines * line.size(), after);
    server.answer("/final", final);
    THttpClient client;

    WaitWatch watch;
    const Outcome outcome = watched(watch, [&] { client.get(server.url("/million")); });

    QCOMPARE(outcome.message, QString());
    QByteArrayList sent;
    for (const QByteArray &request : server.requests())
        sent += firstLine(request);
    QCOMPARE(sent, requestLines);
    QCOMPARE(cookieLines(server.requests().constLast()).value(0), lastCookie);
    if (followed) {
        QCOMPARE(m_dir->read(WorkingFiles::Header) + m_dir->read(WorkingFiles::Body), final);
    } else {
        const QString head = m_dir->filePath(WorkingFiles::Header);
        const qsizetype end = after.indexOf("\r\n\r\n") + 4;
        const qsizetype blank = after.startsWith("\r\n") ? 2 : end;
        QCOMPARE(QFileInfo(head).size(), before.size() + MillionLines * line.size() + blank);
        QCOMPARE(fileHead(head, before.size() + line.size()), before + line);
        QCOMPARE(fileTail(head, line.size() + blank), line + after.left(blank));
        QCOMPARE(m_dir->read(WorkingFiles::Body), after.mid(blank));
    }

    VERIFY_LOOP_KEPT_TURNING(watch);
    VERIFY_FLAT_MEMORY(watch);
}

// Every byte value in the status line and the header: stored byte for byte,
// the status code still read from its field, and nothing of it ever reaches
// a later request's bytes raw where it could break them.
void TstHostileServers::everyByteValue_data()
{
    QTest::addColumn<QByteArray>("answer"); // for /bytes
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("requests");

    const QByteArray noLf = everyByte("\n");
    const QByteArray all = everyByte();
    const QByteArray final = "HTTP/1.0 200 OK\r\nX: final\r\n\r\n";

    QTest::newRow("in the reason text and a header line")
        << "HTTP/1.0 200 " + noLf + "\r\nX-Bytes: " + noLf + "\r\n\r\n" + all
        << "HTTP/1.0 200 " + noLf + "\r\nX-Bytes: " + noLf + "\r\n\r\n" << all << 1;
    // The LF among them ends the status line; the rest is a header line.
    QTest::newRow("all 256, LF included") << "HTTP/1.0 200 " + all + "\r\n\r\n" + all
                                          << "HTTP/1.0 200 " + all + "\r\n\r\n" << all << 1;
    QTest::newRow("a redirect's reason text: code still read")
        << "HTTP/1.0 302 " + noLf + "\r\nLocation: /final\r\n\r\n" << final << QByteArray("") << 2;
    QTest::newRow("in the code field: code 0, not followed")
        << "HTTP/1.0 3" + noLf + "\r\nLocation: /final\r\n\r\n"
        << "HTTP/1.0 3" + noLf + "\r\nLocation: /final\r\n\r\n" << QByteArray("") << 1;
    // Without ':', which would make the text before it a scheme and send
    // the follow-up to port 80.
    QTest::newRow("in a Location") << "HTTP/1.0 302 Found\r\nLocation: /" + everyByte("\n:") + "\r\n\r\n" << final
                                   << QByteArray("") << 2;
    QTest::newRow("in a Set-Cookie, NUL and CR included")
        << "HTTP/1.0 302 Found\r\nSet-Cookie: " + noLf + "\r\nLocation: /final\r\n\r\n" << final << QByteArray("")
        << 2;
    QTest::newRow("in a Set-Cookie, without NUL and CR")
        << "HTTP/1.0 302 Found\r\nSet-Cookie: " + everyByte(QByteArrayView("\0\r\n", 3))
               + "\r\nLocation: /final\r\n\r\n"
        << final << QByteArray("") << 2;
    QTest::newRow("NUL bytes in place of line ends")
        << QByteArrayLiteral("HTTP/1.0 200 OK\0\0Server: s\0\r\n\r\nbody")
        << QByteArrayLiteral("HTTP/1.0 200 OK\0\0Server: s\0\r\n\r\n") << QByteArray("body") << 1;
}

void TstHostileServers::everyByteValue()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, requests);
    ScriptedServer server;
    QVERIFY(server.start());
    server.answer("/bytes", answer);
    server.answer("/final", "HTTP/1.0 200 OK\r\nX: final\r\n\r\n");
    server.answer(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\nX: final\r\n\r\n");
    THttpClient client;

    const Outcome outcome = attempt([&] { client.get(server.url("/bytes")); });

    QCOMPARE(outcome.message, QString());
    QTEST(m_dir->read(WorkingFiles::Header), "header");
    QTEST(m_dir->read(WorkingFiles::Body), "body");
    QCOMPARE(server.requests().size(), requests);
    // Every request the component made is well formed: one request line,
    // header lines ended by CR LF, no NUL, the empty line last.
    for (const QByteArray &request : server.requests()) {
        QVERIFY(request.endsWith("\r\n\r\n"));
        QVERIFY(!request.contains('\0'));
        const QByteArray lines = request.chopped(4);
        QCOMPARE(lines.count('\n'), lines.count("\r\n"));
        QCOMPARE(lines.count('\r'), lines.count("\r\n"));
        QCOMPARE(firstLine(request).count(' ') >= 2, true);
        QVERIFY(firstLine(request).endsWith(" HTTP/1.0"));
    }
}

// A server that accepts the connection and never reads the request. The
// request waits for it, as for any slow server, until the user aborts; when
// the server gives up and closes, the request ends by itself.
void TstHostileServers::serverNeverReads_data()
{
    QTest::addColumn<qsizetype>("pathSize");
    QTest::addColumn<bool>("userAborts");
    QTest::addColumn<ExchangeStage>("waitsIn");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // empty: any readable message
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");

    // More than the systems of both ends buffer between them.
    const qsizetype beyondBuffers = 16 << 20;
    QTest::newRow("small request, user aborts")
        << qsizetype(1) << true << ExchangeStage::ReadingHeader << "abort" << "Socket readln aborted" << QByteArray("")
        << OldBody;
    QTest::newRow("request beyond the buffers, user aborts")
        << beyondBuffers << true << ExchangeStage::Sending << "abort" << "Socket send aborted" << OldHeader << OldBody;
    QTest::newRow("small request, server gives up") << qsizetype(1) << false << ExchangeStage::ReadingHeader << "none"
                                                    << QString() << QByteArray("") << QByteArray("");
    QTest::newRow("request beyond the buffers, server gives up")
        << beyondBuffers << false << ExchangeStage::Sending << "socket" << QString() << OldHeader << OldBody;
}

void TstHostileServers::serverNeverReads()
{
    QFETCH(qsizetype, pathSize);
    QFETCH(bool, userAborts);
    QFETCH(ExchangeStage, waitsIn);
    QFETCH(QString, message);
    ScriptedServer server;
    QVERIFY(server.start());
    server.setOnAccept(ScriptedServer::OnAccept::NeverRead);
    THttpClient client;
    ExchangeStage waited = ExchangeStage::Idle;
    server.when(ScriptedServer::Moment::FirstData, [&] {
        // Long enough for every buffer between the two ends to fill.
        QVERIFY(QTest::qWaitFor([&] { return client.stage() == waitsIn; }));
        QTest::qWait(100);
        waited = client.stage();
        if (userAborts)
            client.abort();
        else
            server.release();
    });
    const QByteArray url = server.url('/' + QByteArray(pathSize - 1, 'p'));

    WaitWatch watch;
    const Outcome outcome = watched(watch, [&] { client.get(url); });

    QCOMPARE(waited, waitsIn);
    QTEST(outcome.kind, "kind");
    if (message.isEmpty() && outcome.kind != "none")
        QVERIFY2(isReadable(outcome.message), qPrintable(outcome.message));
    else
        QCOMPARE(outcome.message, message);
    QTEST(m_dir->read(WorkingFiles::Header), "header");
    QTEST(m_dir->read(WorkingFiles::Body), "body");
    QVERIFY(!client.isBusy());
    VERIFY_LOOP_KEPT_TURNING(watch);
}

// A connection reset (an RST instead of an orderly close) at every stage. A
// reset counts as the server's close: what arrived before it is the answer.
// Only while the request is still being sent does it fail, with a message.
void TstHostileServers::resets_data()
{
    QTest::addColumn<QByteArray>("stage");
    QTest::addColumn<QString>("kind"); // "none", "socket", or "either" where timing decides
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");

    const QByteArray header = "HTTP/1.0 200 OK\r\nServer: s\r\n\r\n";
    // Whether the request is out before the reset arrives is up to timing.
    // Either way one connection is made, not a new one every pass.
    QTest::newRow("on accept") << QByteArray("accept") << "either" << QByteArray() << QByteArray();
    QTest::newRow("while the request is sent") << QByteArray("sending") << "socket" << OldHeader << OldBody;
    QTest::newRow("before any answer") << QByteArray("answer:") << "none" << QByteArray("") << QByteArray("");
    QTest::newRow("in the status line") << QByteArray("answer:HTTP/1.0 2") << "none" << QByteArray("HTTP/1.0 2")
                                        << QByteArray("");
    QTest::newRow("between header lines")
        << QByteArray("answer:HTTP/1.0 200 OK\r\nServer: s\r\n") << "none"
        << QByteArray("HTTP/1.0 200 OK\r\nServer: s\r\n") << QByteArray("");
    QTest::newRow("in a stalled header") << QByteArray("stalled:HTTP/1.0 200 OK\r\nSer") << "none"
                                         << QByteArray("HTTP/1.0 200 OK\r\nSer") << QByteArray("");
    QTest::newRow("right after the header") << "answer:" + header << "none" << header << QByteArray("");
    QTest::newRow("in the body") << "answer:" + header + "part" << "none" << header << QByteArray("part");
    QTest::newRow("after a large body") << "answer:" + header + QByteArray(8 << 20, 'x') << "none" << header
                                        << QByteArray(8 << 20, 'x');
    QTest::newRow("in a redirect's follow-up")
        << QByteArray("redirect") << "none" << QByteArray("HTTP/1.0 200 OK\r\nX: fo") << QByteArray("");
}

void TstHostileServers::resets()
{
    QFETCH(QByteArray, stage);
    QFETCH(QString, kind);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, body);
    ScriptedServer server;
    QVERIFY(server.start());
    QByteArray url = server.url("/");
    if (stage == "accept") {
        server.setOnAccept(ScriptedServer::OnAccept::Reset);
    } else if (stage == "sending") {
        server.setOnAccept(ScriptedServer::OnAccept::NeverRead);
        server.when(ScriptedServer::Moment::FirstData, [&] { server.reset(); });
        url = server.url(QByteArray("/") + QByteArray(16 << 20, 's'));
    } else if (stage.startsWith("answer:")) {
        server.answerThenReset("/", stage.mid(7));
    } else if (stage.startsWith("stalled:")) {
        server.stall("/", stage.mid(8));
        server.when(ScriptedServer::Moment::Stalled, [&] { server.reset(); });
    } else if (stage == "redirect") {
        server.answer("/", "HTTP/1.0 301 Moved\r\nLocation: /next\r\n\r\n");
        server.answerThenReset("/next", "HTTP/1.0 200 OK\r\nX: fo");
    }
    THttpClient client;

    WaitWatch watch;
    const Outcome outcome = watched(watch, [&] { client.get(url); });

    if (kind == "either")
        kind = outcome.kind == "none" ? "none" : "socket";
    QCOMPARE(outcome.kind, kind);
    if (kind == "none") {
        QCOMPARE(outcome.message, QString());
        if (!header.isNull())
            QCOMPARE(m_dir->read(WorkingFiles::Header), header);
        else
            QVERIFY(m_dir->read(WorkingFiles::Header).isEmpty());
    } else {
        QVERIFY2(isReadable(outcome.message), qPrintable(outcome.message));
        if (!header.isNull())
            QCOMPARE(m_dir->read(WorkingFiles::Header), header);
    }
    if (!body.isNull())
        QCOMPARE(m_dir->read(WorkingFiles::Body), body);
    QCOMPARE(server.requests().size(), stage == "redirect" ? 2 : 1);
    QVERIFY(!client.isBusy());
    VERIFY_LOOP_KEPT_TURNING(watch);
}

// A chain of a thousand redirects, each to a page of its own: the component
// follows a bounded number of them (20) and returns the last answer it got,
// and the connections of the legs it followed are all gone afterwards.
void TstHostileServers::redirectChain_data()
{
    QTest::addColumn<QByteArray>("extraLine"); // %1: the leg's number
    QTest::addColumn<qint64>("bodySize");

    QTest::newRow("plain") << QByteArray() << qint64(0);
    QTest::newRow("a cookie set by each") << QByteArray("Set-Cookie: leg=%1\r\n") << qint64(0);
    QTest::newRow("a large body with each") << QByteArray() << (qint64(1) << 20);
}

void TstHostileServers::redirectChain()
{
    QFETCH(QByteArray, extraLine);
    QFETCH(qint64, bodySize);
    constexpr int Chain = 1000;
    constexpr int Followed = 20;
    ScriptedServer server;
    QVERIFY(server.start());
    auto legHeader = [&](int leg) {
        return "HTTP/1.0 302 Found\r\nLocation: /leg" + QByteArray::number(leg + 1) + "\r\n"
               + QByteArray(extraLine).replace("%1", QByteArray::number(leg)) + "\r\n";
    };
    for (int leg = 0; leg < Chain; ++leg)
        server.stream("/leg" + QByteArray::number(leg), legHeader(leg), "b", bodySize);
    server.answer("/leg" + QByteArray::number(Chain), "HTTP/1.0 200 OK\r\n\r\nthe end");
    THttpClient client;
    const qsizetype descriptors = openDescriptors();

    WaitWatch watch;
    const Outcome outcome = watched(watch, [&] { client.head(server.url("/leg0")); });

    QCOMPARE(outcome.message, QString());
    const QByteArrayList requests = server.requests();
    QCOMPARE(requests.size(), Followed + 1);
    for (int leg = 0; leg <= Followed; ++leg) {
        QCOMPARE(firstLine(requests.at(leg)),
                 (leg ? "GET /leg" : "HEAD /leg") + QByteArray::number(leg) + " HTTP/1.0");
        if (!extraLine.isEmpty())
            QCOMPARE(cookieLines(requests.at(leg)),
                     leg ? QByteArrayList{"Cookie: leg=" + QByteArray::number(leg - 1)} : QByteArrayList{});
    }
    QCOMPARE(m_dir->read(WorkingFiles::Header), legHeader(Followed));
    QCOMPARE(QFileInfo(m_dir->filePath(WorkingFiles::Body)).size(), bodySize);
    // Retired sockets are deleted from the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY2(openDescriptors() <= descriptors + 2,
             qPrintable(QStringLiteral("%1 descriptors before, %2 after").arg(descriptors).arg(openDescriptors())));

    VERIFY_LOOP_KEPT_TURNING(watch);
    VERIFY_FLAT_MEMORY(watch);
}

QTEST_GUILESS_MAIN(TstHostileServers)
#include "tst_hostileservers.moc"
