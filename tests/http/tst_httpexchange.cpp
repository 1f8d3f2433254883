#include "exchangesink.h"
#include "httpexchange.h"
#include "scriptedserver.h"

#include <QTest>

#include <memory>
#include <vector>

// The exchange engine on its own: it never blocks, so many exchanges run side
// by side on one thread, each into its own sink.
class TstHttpExchange : public QObject
{
    Q_OBJECT

private slots:
    void sideBySide();
    void failsBeforeStartReturns();
};

namespace {

class MemorySink : public ExchangeSink
{
public:
    bool startHeader(QString *) override
    {
        header.clear();
        return true;
    }
    bool writeHeader(QByteArrayView bytes, QString *) override
    {
        header += bytes;
        return true;
    }
    bool startBody(QString *) override
    {
        body.clear();
        return true;
    }
    bool writeBody(QByteArrayView bytes, QString *) override
    {
        body += bytes;
        return true;
    }

    QByteArray header;
    QByteArray body;
};

} // namespace

void TstHttpExchange::sideBySide()
{
    const QByteArrayList paths = {"/a", "/b", "/c", "/d"};
    ScriptedServer server;
    QVERIFY(server.start());
    for (const QByteArray &path : paths)
        server.stall(path, "HTTP/1.0 200 OK\r\nX: " + path + "\r\n", "\r\nbody " + path);
    std::vector<std::unique_ptr<MemorySink>> sinks;
    std::vector<std::unique_ptr<HttpExchange>> exchanges;
    int finishedSignals = 0;
    for (const QByteArray &path : paths) {
        sinks.push_back(std::make_unique<MemorySink>());
        exchanges.push_back(std::make_unique<HttpExchange>(sinks.back().get()));
        connect(exchanges.back().get(), &HttpExchange::finished, this, [&] { ++finishedSignals; });
        exchanges.back()->start("GET", server.url(path));
    }

    // All four are under way at once; the last is aborted while the others
    // wait, and they go on undisturbed.
    QVERIFY(server.waitForRequests(4));
    QTRY_COMPARE(exchanges[3]->stage(), ExchangeStage::ReadingHeader);
    exchanges[3]->abort();
    server.release();
    QTRY_VERIFY(exchanges[0]->isFinished() && exchanges[1]->isFinished() && exchanges[2]->isFinished());

    QCOMPARE(finishedSignals, 4);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(exchanges[i]->failure(), HttpExchange::Failure::None);
        QCOMPARE(sinks[i]->header, "HTTP/1.0 200 OK\r\nX: " + paths[i] + "\r\n\r\n");
        QCOMPARE(sinks[i]->body, "body " + paths[i]);
    }
    QCOMPARE(exchanges[3]->failure(), HttpExchange::Failure::Aborted);
    QCOMPARE(exchanges[3]->errorMessage(), QStringLiteral("Socket readln aborted"));
}

// A URL that cannot be split ends the exchange within start(), with one
// finished() all the same.
void TstHttpExchange::failsBeforeStartReturns()
{
    MemorySink sink;
    HttpExchange exchange(&sink);
    int finishedSignals = 0;
    connect(&exchange, &HttpExchange::finished, this, [&] { ++finishedSignals; });

    exchange.start("HEAD", "");

    QCOMPARE(finishedSignals, 1);
    QVERIFY(exchange.isFinished());
    QCOMPARE(exchange.failure(), HttpExchange::Failure::Plain);
    QCOMPARE(exchange.errorMessage(), QStringLiteral("Empty URL"));
}

QTEST_GUILESS_MAIN(TstHttpExchange)
#include "tst_httpexchange.moc"
