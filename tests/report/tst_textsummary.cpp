// The run's summary under the text report: the broken URLs by reason, most
// frequent first, with the hosts they share; the counts, or a crawl's line;
// words in the plural only where the count is not one.
#include "report/textsummary.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<CrawlCounts>)
Q_DECLARE_METATYPE(SummaryChoices)

namespace {

// A result of each verdict, "URL DETAIL" for broken ones (status 404 when
// the detail is "404"), counted into a summary.
RunSummary summaryOf(int ok, int skipped, const QStringList &broken, int copies = 1)
{
    RunSummary summary;
    CheckResult fine;
    fine.verdict = CheckResult::Verdict::Ok;
    for (int i = 0; i < ok; ++i)
        summary.count(fine);
    CheckResult notChecked;
    notChecked.verdict = CheckResult::Verdict::Skipped;
    for (int i = 0; i < skipped; ++i)
        summary.count(notChecked);
    for (int copy = 0; copy < copies; ++copy) {
        for (const QString &each : broken) {
            CheckResult result;
            result.verdict = CheckResult::Verdict::Broken;
            result.url = each.section(u' ', 0, 0) + QString::number(copy);
            result.detail = each.section(u' ', 1);
            if (result.detail == u"404") {
                result.status = 404;
                result.detail.clear();
            }
            summary.count(result);
        }
    }
    summary.seconds = 1.5;
    return summary;
}

// The summary with blocked results added, "URL DETAIL" (the status the
// detail's first number, else 403), and fine ones warned of a permanent
// redirect.
RunSummary plus(RunSummary summary, const QStringList &blocked, int redirected = 0)
{
    for (const QString &each : blocked) {
        CheckResult result;
        result.verdict = CheckResult::Verdict::Blocked;
        result.url = each.section(u' ', 0, 0);
        result.detail = each.section(u' ', 1);
        const int status = result.detail.section(u':', 0, 0).toInt();
        result.status = status > 0 ? status : 403;
        summary.count(result);
    }
    CheckResult moved;
    moved.verdict = CheckResult::Verdict::Ok;
    moved.warnings.add(ResultWarnings::Kind::PermanentRedirect);
    for (int i = 0; i < redirected; ++i)
        summary.count(moved);
    return summary;
}

} // namespace

class TstTextSummary : public QObject
{
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void colour();
};

void TstTextSummary::summary_data()
{
    QTest::addColumn<RunSummary>("counts");
    QTest::addColumn<std::optional<CrawlCounts>>("crawl");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<SummaryChoices>("choices");

    const std::optional<CrawlCounts> none;
    QTest::newRow("no URL") << summaryOf(0, 0, {}) << none << QByteArray() << SummaryChoices{};
    QTest::newRow("one URL") << summaryOf(1, 0, {}) << none << QByteArray("1 URL in 1.50 s: 1 ok, 0 broken, 0 skipped\n") << SummaryChoices{};
    QTest::newRow("two URLs") << summaryOf(1, 1, {}) << none << QByteArray("2 URLs in 1.50 s: 1 ok, 0 broken, 1 skipped\n") << SummaryChoices{};
    QTest::newRow("one broken URL")
        << summaryOf(0, 0, {"file:///s/a.html no such file"}) << none
        << QByteArray("error: 1 broken URL: no such file \xc3\x97" "1\n1 URL in 1.50 s: 0 ok, 1 broken, 0 skipped\n") << SummaryChoices{};
    QTest::newRow("reasons by count, then by name; the hosts they share")
        << summaryOf(2, 0,
                     {"http://a.test/ Could not resolve host: a.test", "http://b.test/x 404",
                      "http://a.test/y Could not resolve host: a.test", "http://c.test/ timed out after 20 s connecting",
                      "http://d.test/ Could not resolve host: d.test", "http://e.test/x 404"})
        << none
        << QByteArray("error: 6 broken URLs: could not resolve host \xc3\x97" "3 on 2 hosts, 404 \xc3\x97" "2, "
                      "timeout \xc3\x97" "1\n8 URLs in 1.50 s: 2 ok, 6 broken, 0 skipped\n") << SummaryChoices{};
    QTest::newRow("many URLs on one host")
        << summaryOf(0, 0, {"http://a.test/ Failed to connect to a.test port 80: Connection refused"}, 3) << none
        << QByteArray("error: 3 broken URLs: connection refused \xc3\x97" "3 on 1 host\n"
                      "3 URLs in 1.50 s: 0 ok, 3 broken, 0 skipped\n") << SummaryChoices{};
    QTest::newRow("thousands")
        << summaryOf(12345, 0, {"http://a.test/ Could not resolve host: a.test"}, 1200) << none
        << QByteArray("error: 1,200 broken URLs: could not resolve host \xc3\x97" "1,200 on 1 host\n"
                      "13,545 URLs in 1.50 s: 12,345 ok, 1,200 broken, 0 skipped\n") << SummaryChoices{};
    QTest::newRow("a crawl: its own line, as scripts read it")
        << summaryOf(11, 0, {"http://a.test/x 404", "http://a.test/y 404"})
        << std::optional(CrawlCounts{7, 13, 2, 0, 1.5, 13})
        << QByteArray("error: 2 broken URLs: 404 \xc3\x97" "2 on 1 host\n"
                      "Pages read: 7, links checked: 13, broken: 2, skipped: 0, in 1.50 s (8.7 requests/s)\n") << SummaryChoices{};
    const QStringList walls{"http://l.test/a 999: the site refuses robots", "http://l.test/b 999: the site refuses robots",
                            "http://c.test/ Cloudflare challenge: a 403 with cf-mitigated: challenge"};
    QTest::newRow("blocked URLs by reason, apart from the broken")
        << plus(summaryOf(1, 0, {"http://a.test/x 404"}), walls) << none
        << QByteArray("error: 1 broken URL: 404 \xc3\x97" "1\n"
                      "warning: 3 blocked URLs (a wall against robots): 999 \xc3\x97" "2 on 1 host, "
                      "Cloudflare challenge \xc3\x97" "1\n"
                      "5 URLs in 1.50 s: 1 ok, 1 broken, 0 skipped, 3 blocked\n") << SummaryChoices{};
    QTest::newRow("blocked URLs that fail the run")
        << plus(summaryOf(0, 0, {}), {"http://l.test/a still 429 after 2 retries"}) << none
        << QByteArray("error: 1 blocked URL (a wall against robots): 403 \xc3\x97" "1\n"
                      "1 URL in 1.50 s: 0 ok, 0 broken, 0 skipped, 1 blocked\n")
        << SummaryChoices{RedirectPolicy::Ok, true};
    QTest::newRow("permanent redirects counted")
        << plus(summaryOf(1, 0, {}), {}, 2) << none
        << QByteArray("note: 2 permanent redirects: --redirects warn lists them with their final addresses\n"
                      "3 URLs in 1.50 s: 3 ok, 0 broken, 0 skipped\n") << SummaryChoices{};
    QTest::newRow("permanent redirects listed") << plus(summaryOf(0, 0, {}), {}, 1) << none
                                                << QByteArray("note: 1 permanent redirect: the report lists them with "
                                                              "their final addresses\n"
                                                              "1 URL in 1.50 s: 1 ok, 0 broken, 0 skipped\n")
                                                << SummaryChoices{RedirectPolicy::Warn, false};
    QTest::newRow("permanent redirects that are broken are counted as such")
        << plus(summaryOf(0, 0, {"http://a.test/ permanent redirect to http://a.test/b"}), {}, 0) << none
        << QByteArray("error: 1 broken URL: permanent redirect \xc3\x97" "1\n"
                      "1 URL in 1.50 s: 0 ok, 1 broken, 0 skipped\n")
        << SummaryChoices{RedirectPolicy::Fail, false};
}

void TstTextSummary::summary()
{
    QFETCH(RunSummary, counts);
    QFETCH(std::optional<CrawlCounts>, crawl);
    QFETCH(QByteArray, text);
    QFETCH(SummaryChoices, choices);
    QCOMPARE(textSummary(counts, TextStyle(false), crawl, choices), text);
}

void TstTextSummary::colour()
{
    QCOMPARE(textSummary(summaryOf(1, 0, {"http://a.test/ 404"}), TextStyle(true)),
             QByteArray("\x1b[1;31merror:\x1b[0m 1 broken URL: \x1b[31m404\x1b[0m \xc3\x97" "1\n"
                        "2 URLs in 1.50 s: \x1b[32m1 ok\x1b[0m, \x1b[31m1 broken\x1b[0m, 0 skipped\n"));
}

QTEST_APPLESS_MAIN(TstTextSummary)
#include "tst_textsummary.moc"
