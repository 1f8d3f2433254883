// The crawl's finished checks kept in a few bytes each: what comes back is
// what the scheduler's result said (its final address without a login, its
// status and category, time, retries and error), for any mix of jobs kept
// and not kept.
#include "results/donechecks.h"
#include "check/responsecategory.h"

#include <QTest>

class TstDoneChecks : public QObject
{
    Q_OBJECT

private slots:
    void keptAsGiven_data();
    void keptAsGiven();
};

namespace {

CheckScheduler::Result resultOf(bool answered, int status, const QByteArray &code, const QString &finalUrl,
                                const QString &error, int retries, qint64 timeMs)
{
    CheckScheduler::Result result;
    result.outcome.answered = answered;
    result.outcome.status = status;
    result.outcome.code = code;
    result.outcome.finalUrl = QUrl(finalUrl);
    result.outcome.error = error;
    result.outcome.body = "<p>not kept</p>";
    result.retries = retries;
    result.timeMs = timeMs;
    return result;
}

} // namespace

void TstDoneChecks::keptAsGiven_data()
{
    QTest::addColumn<CheckScheduler::Result>("result");
    QTest::addColumn<QString>("finalUrl");
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("fine");

    QTest::newRow("answered 200") << resultOf(true, 200, "200", "http://h/a", {}, 0, 12) << "http://h/a"
                                  << ResponseCategory::Ok << true;
    QTest::newRow("redirected to a login's address")
        << resultOf(true, 404, "404", "https://user:secret@h/b?q=%C3%A9", {}, 0, 3) << "https://h/b?q=%C3%A9"
        << ResponseCategory::NotFound << false;
    QTest::newRow("no answer") << resultOf(false, 0, {}, "http://h/c", "connection refused", 0, 0) << "http://h/c"
                               << ResponseCategory::Other << false;
    QTest::newRow("answered 2xx with an error")
        << resultOf(true, 204, "204", "http://h/d", "redirect loop", 0, 5) << "http://h/d" << ResponseCategory::Other
        << false;
    QTest::newRow("retried") << resultOf(true, 503, "503", "http://h/e", {}, 2, 40000) << "http://h/e"
                             << ResponseCategory::Other << false;
    // What makes a result blocked or warned of is kept too.
    CheckScheduler::Result challenged = resultOf(true, 403, "403", "http://h/f", {}, 0, 9);
    challenged.outcome.permanentRedirect = true;
    challenged.outcome.botChallenge = true;
    QTest::newRow("a Cloudflare challenge after a permanent redirect")
        << challenged << "http://h/f" << ResponseCategory::Other << false;
}

void TstDoneChecks::keptAsGiven()
{
    QFETCH(CheckScheduler::Result, result);
    QFETCH(QString, finalUrl);
    QFETCH(int, category);
    QFETCH(bool, fine);

    // Jobs kept out of order, with others between them not kept.
    DoneChecks checks;
    const CheckScheduler::Result other = resultOf(true, 200, "200", "http://other/", "other error", 1, 1);
    checks.keep(7, other);
    checks.keep(3, result);
    checks.keep(0, other);
    QVERIFY(!checks.has(1));
    QVERIFY(!checks.has(-1));
    QVERIFY(!checks.has(100));

    const DoneCheck kept = checks.at(3);
    const DoneCheck direct = DoneCheck::of(result);
    QCOMPARE(kept.finalUrl, finalUrl);
    QCOMPARE(direct.finalUrl, finalUrl);
    QCOMPARE(kept.answered, result.outcome.answered);
    QCOMPARE(kept.status, result.outcome.status);
    QCOMPARE(kept.category, category);
    QCOMPARE(direct.category, category);
    QCOMPARE(kept.retries, result.retries);
    QCOMPARE(kept.timeMs, result.timeMs);
    QCOMPARE(kept.error, result.outcome.error);
    QCOMPARE(kept.permanentRedirect, result.outcome.permanentRedirect);
    QCOMPARE(kept.botChallenge, result.outcome.botChallenge);
    QCOMPARE(direct.permanentRedirect, result.outcome.permanentRedirect);
    QCOMPARE(direct.botChallenge, result.outcome.botChallenge);
    QCOMPARE(checks.answeredFine(3), fine);
    QCOMPARE(checks.at(7).error, QStringLiteral("other error"));
    QCOMPARE(checks.at(0).finalUrl, QStringLiteral("http://other/"));
    QVERIFY(!checks.at(7).permanentRedirect && !checks.at(7).botChallenge);
}

QTEST_APPLESS_MAIN(TstDoneChecks)
#include "tst_donechecks.moc"
