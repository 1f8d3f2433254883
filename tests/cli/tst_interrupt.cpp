// korvel-check stopped by a signal, run as a process against a server on a
// loopback address: SIGINT or SIGTERM while checks are under way or waiting
// (a 503's retry, a request that never ends), then the exit status, the
// report of what was known with its mark in each format, the --output file
// replaced and the --cache written; a second SIGINT ends the run at once and
// leaves the old report as it was.
#include "loopbackserver.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <csignal>
#include <functional>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

// What a stopped run gave back.
struct Stopped
{
    int exitCode = -1; // -1 when it did not start, was ended by a signal or ran on past 10 s
    QByteArray out;
    QByteArray err;
    qint64 msAfterLastSignal = -1;
};

// Runs korvel-check in workDir until ready() holds (the server has seen the
// requests a row waits for; 10 s at most), then sends it the signals 100 ms
// apart, and waits for its end.
Stopped runAndStop(const QStringList &arguments, const QString &workDir, const std::function<bool()> &ready,
                   const QList<int> &signalNumbers)
{
    QProcess process;
    process.setProgram(QStringLiteral(KORVEL_CHECK_PROGRAM));
    process.setArguments(arguments);
    process.setWorkingDirectory(workDir);
    process.start();
    if (!process.waitForStarted(5000))
        return {};
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready() || process.state() == QProcess::NotRunning)
            loop.quit();
    });
    poll.start(5);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(10000);
    loop.exec();
    poll.stop();
    QElapsedTimer sinceSignal;
    const pid_t pid = pid_t(process.processId());
    for (qsizetype i = 0; i < signalNumbers.size(); ++i) {
        if (i > 0)
            QTest::qWait(100);
        // Once it has ended, its number may be another process's.
        if (process.state() != QProcess::Running || pid <= 0)
            break;
        ::kill(pid, signalNumbers.at(i));
        sinceSignal.start();
    }
    // The server answers while the run ends: its event loop goes on.
    if (process.state() != QProcess::NotRunning) {
        limit.start(10000);
        loop.exec();
    }
    Stopped stopped;
    stopped.msAfterLastSignal = sinceSignal.isValid() ? sinceSignal.elapsed() : -1;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        stopped.exitCode = process.exitCode();
    }
    stopped.out = process.readAllStandardOutput();
    stopped.err = process.readAllStandardError();
    return stopped;
}

// /busy answers 503 with a Retry-After longer than any test, so its retry
// waits queued; /failing answers 500; /stall never answers; /slow answers after 300 ms. /site/ is
// a site of two pages whose third is busy.
Reply answerOf(const Request &request)
{
    const QByteArray &path = request.path;
    const QByteArray html = "Content-Type: text/html\r\n";
    if (path == "/missing")
        return {LoopbackServer::answer(404)};
    if (path == "/failing")
        return {LoopbackServer::answer(500)};
    if (path == "/busy" || path == "/site/busy.html")
        return {LoopbackServer::answer(503, "Retry-After: 60\r\n")};
    if (path == "/stall")
        return {QByteArray(), 0, true};
    if (path == "/slow")
        return {LoopbackServer::answer(200), 300};
    if (path == "/site/index.html")
        return {LoopbackServer::answer(200, html, "<a href=\"a.html\">a</a> <a href=\"busy.html\">busy</a>\n")};
    if (path == "/site/a.html")
        return {LoopbackServer::answer(200, html, "a\n")};
    if (path == "/robots.txt")
        return {LoopbackServer::answer(404)};
    return {LoopbackServer::answer(200)};
}

// Why the report of the format does not say its run was interrupted; empty
// when it does.
QString unmarked(const QString &format, const QByteArray &report)
{
    if (format == u"json") {
        const QJsonObject summary = QJsonDocument::fromJson(report).object().value(u"summary").toObject();
        return summary.value(u"interrupted").toBool() ? QString() : QStringLiteral("no \"interrupted\": true in the summary");
    }
    if (format == u"jsonl") {
        const QList<QByteArray> lines = report.trimmed().split('\n');
        return lines.last() == R"({"interrupted":true})" ? QString() : QStringLiteral("last line: ") + lines.last();
    }
    if (format == u"sarif") {
        const QJsonObject run = QJsonDocument::fromJson(report).object().value(u"runs").toArray().at(0).toObject();
        return run.value(u"properties").toObject().value(u"interrupted").toBool() ? QString()
                                                                                 : QStringLiteral("no run property");
    }
    if (format == u"junit") {
        QXmlStreamReader xml(report);
        QStringList path;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                path.append(xml.name().toString());
                if (path == QStringList{"testsuites", "testsuite", "properties", "property"}
                    && xml.attributes().value(QLatin1StringView("name")) == u"interrupted"
                    && xml.attributes().value(QLatin1StringView("value")) == u"true")
                    return {};
            } else if (xml.isEndElement()) {
                path.removeLast();
            }
        }
        return xml.hasError() ? xml.errorString() : QStringLiteral("no property of the test suite");
    }
    const QByteArray line = format == u"text"       ? "\ninterrupted: "
                          : format == u"markdown"   ? "\n**Interrupted**: "
                          : format == u"html"       ? "<p><b>Interrupted</b>: "
                                                    : QByteArray();
    if (line.isEmpty())
        return {}; // csv: the exit status alone says it
    return report.contains(line) ? QString() : QStringLiteral("no line ") + QString::fromUtf8(line.trimmed());
}

} // namespace

class TstInterrupt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void reportOfWhatIsKnown_data();
    void reportOfWhatIsKnown();
    void requestsUnderWayGetTheGrace();
    void crawlStopped();
    void secondSigintEndsAtOnce();
    void secondChanceNotWaitedFor();
    void secondChanceCutShort();

private:
    QString url(const QByteArray &path) const { return QString::fromLatin1(m_server->url(path)); }
    // Whether the server has had a request for each path.
    bool asked(const QList<QByteArray> &paths) const;
    // The names in the work folder: a file replaced in one step leaves no other.
    QStringList filesLeft() const { return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstInterrupt::init()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start());
    m_server->setHandler(&answerOf);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

bool TstInterrupt::asked(const QList<QByteArray> &paths) const
{
    for (const QByteArray &path : paths) {
        if (m_server->requestCount(path) == 0)
            return false;
    }
    return true;
}

void TstInterrupt::reportOfWhatIsKnown_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("listsFine"); // the format lists fine URLs, not only broken ones

    for (const char *format : {"text", "json", "jsonl", "csv", "junit", "markdown", "html", "sarif"}) {
        // junit lists files, a case for each broken link in them.
        const bool listsFine = QByteArrayView(format) != "markdown" && QByteArrayView(format) != "sarif"
                            && QByteArrayView(format) != "text" && QByteArrayView(format) != "junit";
        QTest::addRow("SIGINT, %s", format) << QString::fromLatin1(format) << int(SIGINT) << listsFine;
    }
    QTest::newRow("SIGTERM, json") << QStringLiteral("json") << int(SIGTERM) << true;
}

void TstInterrupt::reportOfWhatIsKnown()
{
    QFETCH(QString, format);
    QFETCH(int, signalNumber);
    QFETCH(bool, listsFine);

    // The second URL's retry waits past the test: it holds back the two
    // after it, which are done.
    const QString output = m_dir->filePath(QStringLiteral("report"));
    const QString cache = m_dir->filePath(QStringLiteral("cache"));
    QVERIFY(writeTestFile(output, "the old report\n"));
    const Stopped run = runAndStop({"--format", format, "--output", output, "--cache", cache, url("/ok"), url("/busy"),
                                    url("/missing"), url("/ok2")},
                                   m_dir->path(), [this] { return asked({"/ok", "/busy", "/missing", "/ok2"}); },
                                   {signalNumber});
    QCOMPARE(run.exitCode, 128 + signalNumber);
    const QByteArray report = readTestFile(output);
    QVERIFY2(!report.contains("the old report"), report.constData());
    QVERIFY2(report.contains(url("/missing").toUtf8()), report.constData());
    QCOMPARE(report.contains(url("/ok2").toUtf8()), listsFine);
    QVERIFY2(!report.contains(url("/busy").toUtf8()), report.constData());
    const QString why = unmarked(format, report);
    QVERIFY2(why.isEmpty(), qPrintable(why + '\n' + QString::fromUtf8(report)));
    // What was checked is kept for the next run; the busy URL was not checked.
    const QByteArray cached = readTestFile(cache);
    QVERIFY2(cached.contains(url("/ok").toUtf8()) && cached.contains(url("/missing").toUtf8()), cached.constData());
    QVERIFY2(!cached.contains(url("/busy").toUtf8()), cached.constData());
    QCOMPARE(filesLeft(), (QStringList{"cache", "report"}));
    QVERIFY2(run.err.contains(signalNumber == SIGINT ? "interrupted by SIGINT" : "interrupted by SIGTERM"),
             run.err.constData());
    // The retry never went out.
    QCOMPARE(m_server->requestCount("/busy"), 1);
}

void TstInterrupt::requestsUnderWayGetTheGrace()
{
    // /slow ends within the grace and is reported; /stall never does, and
    // is left out once the grace is over.
    const Stopped run = runAndStop({"--format", "jsonl", url("/stall"), url("/slow"), url("/ok")}, m_dir->path(),
                                   [this] { return asked({"/stall", "/slow", "/ok"}); }, {SIGINT});
    QCOMPARE(run.exitCode, 130);
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.takeLast(), QByteArray(R"({"interrupted":true})"));
    QStringList urls;
    for (const QByteArray &line : lines)
        urls.append(QJsonDocument::fromJson(line).object().value(u"url").toString());
    urls.sort();
    QCOMPARE(urls, (QStringList{url("/ok"), url("/slow")}));
}

void TstInterrupt::crawlStopped()
{
    // Stopped while the crawl goes on: the pages read are reported, the one
    // not read yet is not.
    const Stopped run = runAndStop({"--format", "json", "--recurse", url("/site/index.html")}, m_dir->path(),
                                   [this] { return asked({"/site/a.html", "/site/busy.html"}); }, {SIGINT});
    QCOMPARE(run.exitCode, 130);
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QStringList urls;
    for (const QJsonValue &result : report.value(u"results").toArray())
        urls.append(result.toObject().value(u"url").toString());
    QCOMPARE(urls, (QStringList{url("/site/index.html"), url("/site/a.html")}));
    QVERIFY(report.value(u"summary").toObject().value(u"interrupted").toBool());
}

void TstInterrupt::secondSigintEndsAtOnce()
{
    const QString output = m_dir->filePath(QStringLiteral("report"));
    QVERIFY(writeTestFile(output, "the old report\n"));
    const Stopped run = runAndStop({"--output", output, url("/ok"), url("/stall")}, m_dir->path(),
                                   [this] { return asked({"/ok", "/stall"}); }, {SIGINT, SIGINT});
    QCOMPARE(run.exitCode, 130);
    // Well within the grace the first signal gave the stalled request.
    QVERIFY2(run.msAfterLastSignal < 1000, qPrintable(QString::number(run.msAfterLastSignal)));
    // Ended before it was written: the old report stands, and nothing else is left.
    QCOMPARE(readTestFile(output), QByteArray("the old report\n"));
    QCOMPARE(filesLeft(), QStringList{"report"});
}

void TstInterrupt::secondChanceNotWaitedFor()
{
    // Stopped while a failure waits for its second chance: the run ends at
    // once, and reports the failure as it was.
    QElapsedTimer sinceAsked;
    const Stopped run = runAndStop({"--format", "jsonl", "--recheck-delay", "60", url("/failing"), url("/ok")},
                                   m_dir->path(),
                                   [&] {
                                       if (!asked({"/failing", "/ok"}))
                                           return false;
                                       if (!sinceAsked.isValid())
                                           sinceAsked.start();
                                       return sinceAsked.elapsed() > 300; // the answers have arrived
                                   },
                                   {SIGINT});
    QCOMPARE(run.exitCode, 130);
    QVERIFY2(run.msAfterLastSignal < 1500, qPrintable(QString::number(run.msAfterLastSignal)));
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3); // in the order they were done, and the mark
    QJsonObject failing;
    for (const QByteArray &line : lines) {
        if (QJsonDocument::fromJson(line).object().value(u"url").toString() == url("/failing"))
            failing = QJsonDocument::fromJson(line).object();
    }
    QCOMPARE(failing.value(u"verdict").toString(), QStringLiteral("broken"));
    QCOMPARE(failing.value(u"status").toInt(), 500);
    QCOMPARE(m_server->requestCount("/failing"), 1);
}

void TstInterrupt::secondChanceCutShort()
{
    // Stopped while the second chance is under way, and never answered: once
    // the grace is over, the failure is reported as it first was.
    int asked = 0;
    m_server->setHandler([&](const Request &request) {
        if (request.path != "/flaky")
            return answerOf(request);
        return ++asked == 1 ? Reply{LoopbackServer::answer(503)} : Reply{QByteArray(), 0, true};
    });
    const Stopped run = runAndStop({"--format", "jsonl", "--retries", "0", "--recheck-delay", "0", url("/flaky"),
                                    url("/ok")},
                                   m_dir->path(), [&] { return asked == 2; }, {SIGINT});
    QCOMPARE(run.exitCode, 130);
    QJsonObject flaky;
    for (const QByteArray &line : run.out.trimmed().split('\n')) {
        if (QJsonDocument::fromJson(line).object().value(u"url").toString() == url("/flaky"))
            flaky = QJsonDocument::fromJson(line).object();
    }
    QCOMPARE(flaky.value(u"verdict").toString(), QStringLiteral("broken"));
    QCOMPARE(flaky.value(u"status").toInt(), 503);
    QCOMPARE(asked, 2);
}

QTEST_GUILESS_MAIN(TstInterrupt)
#include "tst_interrupt.moc"
