// korvel-check's second chance for failures that may pass later, run as a
// process against a server on a loopback address: a URL failing now asked
// again at the end of the run, what is never asked again (a 404, a host that
// does not exist), --no-recheck, and no pause when nothing failed.
#include "loopbackserver.h"
#include "programrun.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

// The results of a jsonl report by URL.
QHash<QString, QJsonObject> resultsByUrl(const QByteArray &jsonl)
{
    QHash<QString, QJsonObject> results;
    for (const QByteArray &line : jsonl.split('\n')) {
        const QJsonObject result = QJsonDocument::fromJson(line).object();
        if (result.contains(u"url"))
            results.insert(result.value(u"url").toString(), result);
    }
    return results;
}

} // namespace

class TstSecondChance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void secondChance_data();
    void secondChance();

private:
    std::unique_ptr<LoopbackServer> m_server;
    int m_failuresLeft = 0; // /flaky answers 500 this many times, then 200
};

void TstSecondChance::init()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    m_server->setHandler([this](const Request &request) {
        if (request.path == "/flaky")
            return Reply{LoopbackServer::answer(m_failuresLeft-- > 0 ? 500 : 200)};
        if (request.path == "/missing")
            return Reply{LoopbackServer::answer(404)};
        return Reply{LoopbackServer::answer(200)};
    });
}

void TstSecondChance::secondChance_data()
{
    QTest::addColumn<QString>("path");       // on the server; "" for a host that does not exist
    QTest::addColumn<int>("failures");       // the first answers of /flaky that are 500
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("requests");       // of the path

    // A pause of 60 s where none is to be waited: the run would outlast
    // the 30 s a run is given.
    const QStringList quick{"--recheck-delay", "0.2"};
    const QStringList long_{"--recheck-delay", "60"};
    QTest::newRow("failing now, fine at the end") << "/flaky" << 1 << quick << "ok" << 200 << 2;
    QTest::newRow("failing twice: broken") << "/flaky" << 2 << quick << "broken" << 500 << 2;
    QTest::newRow("--no-recheck: judged by the first answer")
        << "/flaky" << 1 << QStringList{"--no-recheck"} << "broken" << 500 << 1;
    QTest::newRow("404: judged at once, nothing waited") << "/missing" << 0 << long_ << "broken" << 404 << 1;
    QTest::newRow("nothing failed: no pause") << "/flaky" << 0 << long_ << "ok" << 200 << 1;
    QTest::newRow("a host that does not exist: not asked again, nothing waited")
        << QString() << 0 << long_ << "broken" << 0 << 0;
}

void TstSecondChance::secondChance()
{
    QFETCH(QString, path);
    QFETCH(int, failures);
    QFETCH(QStringList, options);
    QFETCH(QString, verdict);
    QFETCH(int, status);
    QFETCH(int, requests);

    m_failuresLeft = failures;
    // A name longer than DNS allows: the C library refuses it without asking
    // any server, so no query leaves the machine.
    const QString label(60, u'a');
    const QString url = path.isEmpty() ? "http://" + label + '.' + label + '.' + label + '.' + label + '.' + label
                                             + ".invalid/"
                                       : QString::fromLatin1(m_server->url(path.toLatin1()));
    // --retries 0: the 500 is not the scheduler's to retry anyway, but the
    // count of requests says only the second chance asked again.
    const Run run = runProgram(QStringList{"--format", "jsonl", "--no-progress", "--retries", "0"} + options
                               + QStringList{url});
    QCOMPARE(run.exitCode, verdict == u"ok" ? 0 : 1);
    const QJsonObject result = resultsByUrl(run.out).value(url);
    QCOMPARE(result.value(u"verdict").toString(), verdict);
    QCOMPARE(result.value(u"status").toInt(), status);
    if (!path.isEmpty())
        QCOMPARE(m_server->requestCount(path.toLatin1()), requests);
    else
        QVERIFY2(result.value(u"detail").toString().contains(u"resolve"), qPrintable(result.value(u"detail").toString()));
}

QTEST_GUILESS_MAIN(TstSecondChance)
#include "tst_secondchance.moc"
