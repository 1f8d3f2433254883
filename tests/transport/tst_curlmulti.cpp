// libcurl's multi handle on its transport thread, seen from the owner's:
// every transfer's end reaches the owner once, on its own thread, and a
// transfer taken back with remove() never reports, whether it was still
// under way or had ended without the owner hearing of it yet.
#include "closedport.h"
#include "transport/curlmulti.h"
#include "loopbackserver.h"
#include "stalledlistener.h"

#include <QTest>
#include <QThread>

#include <vector>

namespace {

// A plain GET of url on a new handle, its body dropped.
CURL *easyFor(const QByteArray &url)
{
    CURL *easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 10000L);
    const auto drop = +[](char *, size_t size, size_t count, void *) { return size * count; };
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, drop);
    return easy;
}

// Ends for each transfer, in the order they came, and on which thread.
struct Ends
{
    std::vector<CURLcode> results;
    bool elsewhere = false;

    CurlMulti::Done recorder()
    {
        return [this](CURLcode result) {
            elsewhere = elsewhere || QThread::currentThread() != qApp->thread();
            results.push_back(result);
        };
    }
};

} // namespace

class TstCurlMulti : public QObject
{
    Q_OBJECT

private slots:
    void manyTransfersEachEndOnce()
    {
        LoopbackServer server;
        QVERIFY(server.start());
        CurlMulti multi;
        constexpr int Transfers = 50;
        std::vector<CURL *> handles;
        std::vector<Ends> ends(Transfers);
        for (int i = 0; i < Transfers; ++i) {
            handles.push_back(easyFor(server.url("/page/" + QByteArray::number(i))));
            multi.add(handles.back(), ends[i].recorder());
        }
        QTRY_COMPARE_WITH_TIMEOUT(multi.running(), 0, 15000);
        for (const Ends &each : ends) {
            QCOMPARE(each.results, std::vector<CURLcode>{CURLE_OK});
            QVERIFY(!each.elsewhere);
        }
        QCOMPARE(server.requests().size(), Transfers);
        for (CURL *easy : handles)
            curl_easy_cleanup(easy);
    }

    void removedUnderWayNeverEnds()
    {
        StalledListener stalled;
        QVERIFY(stalled.isValid());
        CurlMulti multi;
        CURL *easy = easyFor(stalled.url());
        Ends ends;
        multi.add(easy, ends.recorder());
        QTest::qWait(200); // connecting, on the transport thread
        multi.remove(easy);
        QCOMPARE(multi.running(), 0);
        // The handle is the owner's again: freed now, a transfer still on
        // it would be a use after free.
        curl_easy_cleanup(easy);
        QTest::qWait(200);
        QVERIFY(ends.results.empty());
    }

    void endNotHeardOfIsNotTheNextTransfers()
    {
        // The first transfer is refused at once and ends on the transport
        // thread while the owner's loop does not run; the owner then takes
        // the handle back and starts another transfer on it. The first
        // one's end, still waiting to be handed over, is not the second's.
        LoopbackServer server;
        QVERIFY(server.start());
        CurlMulti multi;
        CURL *easy = easyFor("http://127.0.0.1:" + QByteArray::number(closedPort()) + "/");
        Ends first;
        multi.add(easy, first.recorder());
        QThread::msleep(300);
        multi.remove(easy);
        Ends second;
        curl_easy_setopt(easy, CURLOPT_URL, server.url("/second").constData());
        multi.add(easy, second.recorder());
        QTRY_COMPARE_WITH_TIMEOUT(multi.running(), 0, 15000);
        QVERIFY(first.results.empty());
        QCOMPARE(second.results, std::vector<CURLcode>{CURLE_OK});
        QCOMPARE(server.requestCount("/second"), 1);
        curl_easy_cleanup(easy);
    }
};

QTEST_GUILESS_MAIN(TstCurlMulti)
#include "tst_curlmulti.moc"
