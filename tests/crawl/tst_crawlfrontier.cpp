// The crawl's queue of pages: each page queued once, depth and page limits,
// a page first found too deep queued when found again nearer the start, and
// the end of a redirect claimed so that it is not read twice; pages taken a
// window at a time, each URL parsed again from its text (a login kept).
#include "crawl/crawlfrontier.h"

#include <QTest>

#include <thread>

namespace {

// "url@depth" offers in order; what each gave and what was queued.
struct Step
{
    QString url;
    int depth;
    CrawlFrontier::Offer expected;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TstCrawlFrontier : public QObject
{
    Q_OBJECT

private slots:
    void offers_data();
    void offers();
    void claim();
    void takenInWindows();
};

void TstCrawlFrontier::offers_data()
{
    using Offer = CrawlFrontier::Offer;
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<int>("maxPages");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("queued"); // shallowest first
    QTest::addColumn<int>("beyondDepth");
    QTest::addColumn<int>("beyondPages");
    QTest::addColumn<QStringList>("settled"); // those of the offered that settled() names

    QTest::newRow("each page once") << -1 << 100
                                    << QList<Step>{{"/a", 1, Offer::Queued}, {"/b", 1, Offer::Queued},
                                                   {"/a", 2, Offer::Known}, {"/b", 0, Offer::Known}}
                                    << QStringList{"/a", "/b"} << 0 << 0 << QStringList{"/a", "/b"};
    QTest::newRow("deeper than the limit") << 1 << 100
                                           << QList<Step>{{"/a", 1, Offer::Queued}, {"/deep", 2, Offer::BeyondDepth},
                                                          {"/deep", 3, Offer::Known}, {"/other", 2, Offer::BeyondDepth}}
                                           << QStringList{"/a"} << 2 << 0 << QStringList{"/a"};
    QTest::newRow("too deep, then found nearer the start")
        << 1 << 100
        << QList<Step>{{"/deep", 2, Offer::BeyondDepth}, {"/deep", 1, Offer::Queued}, {"/deep", 0, Offer::Known}}
        << QStringList{"/deep"} << 0 << 0 << QStringList{"/deep"};
    QTest::newRow("the page limit") << -1 << 2
                                    << QList<Step>{{"/a", 0, Offer::Queued}, {"/b", 1, Offer::Queued},
                                                   {"/c", 1, Offer::BeyondPages}, {"/c", 1, Offer::Known},
                                                   {"/d", 2, Offer::BeyondPages}}
                                    << QStringList{"/a", "/b"} << 0 << 2 << QStringList{"/a", "/b", "/c", "/d"};
    QTest::newRow("too deep, found again when the limit is reached")
        << 1 << 1 << QList<Step>{{"/deep", 2, Offer::BeyondDepth}, {"/a", 1, Offer::Queued}, {"/deep", 1, Offer::BeyondPages}}
        << QStringList{"/a"} << 0 << 1 << QStringList{"/deep", "/a"};
    QTest::newRow("queued shallowest first") << -1 << 100
                                             << QList<Step>{{"/two", 2, Offer::Queued}, {"/zero", 0, Offer::Queued},
                                                            {"/one", 1, Offer::Queued}}
                                             << QStringList{"/zero", "/one", "/two"} << 0 << 0
                                             << QStringList{"/two", "/zero", "/one"};
}

void TstCrawlFrontier::offers()
{
    QFETCH(int, maxDepth);
    QFETCH(int, maxPages);
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, queued);
    QFETCH(int, beyondDepth);
    QFETCH(int, beyondPages);
    QFETCH(QStringList, settled);

    CrawlFrontier frontier({maxDepth, maxPages});
    QStringList offered;
    for (const Step &step : steps) {
        const QString url = QStringLiteral("http://h") + step.url;
        QCOMPARE(frontier.offer(QUrl(url), url, step.depth), step.expected);
        if (!offered.contains(step.url))
            offered.append(step.url);
    }
    // Asked from another thread, as the threads that read pages ask.
    QStringList settledNow;
    std::thread asking([&] {
        for (const QString &url : std::as_const(offered)) {
            if (frontier.settled(QStringLiteral("http://h") + url))
                settledNow.append(url);
        }
    });
    asking.join();
    QCOMPARE(settledNow, settled);
    QStringList taken;
    for (const CrawlFrontier::Page &page : frontier.takeQueued())
        taken.append(page.normalised.mid(8));
    QCOMPARE(taken, queued);
    QVERIFY(!frontier.hasQueued());
    QCOMPARE(frontier.beyondDepth(), beyondDepth);
    QCOMPARE(frontier.beyondPages(), beyondPages);
}

void TstCrawlFrontier::claim()
{
    CrawlFrontier frontier({1, 100});
    const QString queued = QStringLiteral("http://h/queued");
    const QString deep = QStringLiteral("http://h/deep");
    frontier.offer(QUrl(queued), queued, 0);
    frontier.offer(QUrl(deep), deep, 2);
    QVERIFY(!frontier.claim(queued));                 // it is read under its own address
    QVERIFY(frontier.claim(QStringLiteral("http://h/new")));
    QVERIFY(!frontier.claim(QStringLiteral("http://h/new")));
    QVERIFY(frontier.claim(deep));                    // read now, so no longer left unread
    QCOMPARE(frontier.beyondDepth(), 0);
    QCOMPARE(frontier.offer(QUrl(deep), deep, 1), CrawlFrontier::Offer::Known);
    QCOMPARE(frontier.takeQueued().size(), 1);
}

void TstCrawlFrontier::takenInWindows()
{
    CrawlFrontier frontier({-1, 100});
    const QStringList offered{"http://h/a1", "http://h/b0", "http://h/c1", "http://h/d0", "http://h/e2"};
    for (const QString &url : offered)
        frontier.offer(QUrl(url), url, url.back().digitValue());
    const QUrl login(QStringLiteral("http://user:secret@h/f0"));
    frontier.offer(login, QStringLiteral("http://h/f0"), 0);

    QStringList taken;
    for (const CrawlFrontier::Page &page : frontier.takeQueued(4)) {
        taken.append(page.normalised.mid(9));
        QCOMPARE(page.url, page.normalised == u"http://h/f0" ? login : QUrl(page.normalised));
    }
    QCOMPARE(taken, (QStringList{"b0", "d0", "f0", "a1"}));
    QVERIFY(frontier.hasQueued());
    taken.clear();
    for (const CrawlFrontier::Page &page : frontier.takeQueued(10))
        taken.append(page.normalised.mid(9) + u'@' + QString::number(page.depth));
    QCOMPARE(taken, (QStringList{"c1@1", "e2@2"}));
    QVERIFY(!frontier.hasQueued());
    QVERIFY(frontier.takeQueued(3).isEmpty());
}

QTEST_APPLESS_MAIN(TstCrawlFrontier)
#include "tst_crawlfrontier.moc"
