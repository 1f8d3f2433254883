// The fragment names of web pages, kept as hashes: a fragment is found as
// written or percent-decoded, "" and "top" always, and a page not read as
// HTML has nothing to judge by. And the product token of a User-Agent, whose
// robots.txt group applies.
#include "results/pageanchors.h"
#include "crawl/robotsstore.h"

#include <QTest>

class TstPageAnchors : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void findInDocument_data();
    void findInDocument();
    void productToken_data();
    void productToken();
};

void TstPageAnchors::find_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<int>("match");
    using Match = PageAnchors::Match;
    QTest::newRow("an id") << "intro" << int(Match::Found);
    QTest::newRow("case matters") << "Intro" << int(Match::Missing);
    QTest::newRow("empty: the top") << "" << int(Match::Found);
    QTest::newRow("top in any case") << "ToP" << int(Match::Found);
    QTest::newRow("percent-decoded") << "caf%C3%A9" << int(Match::Found);
    QTest::newRow("written with a percent sign") << "100%25" << int(Match::Found);
    QTest::newRow("missing") << "nowhere" << int(Match::Missing);
    QTest::newRow("a text fragment alone") << ":~:text=hello" << int(Match::Found);
    QTest::newRow("an id before a text fragment") << "intro:~:text=x" << int(Match::Found);
    QTest::newRow("a missing id before a text fragment") << "nowhere:~:text=intro" << int(Match::Missing);
}

void TstPageAnchors::find()
{
    QFETCH(QString, fragment);
    QFETCH(int, match);
    PageAnchors anchors;
    anchors.addPage(QStringLiteral("http://h/page"), {"intro", "café", "100%", "intro"});
    QCOMPARE(int(anchors.find(QStringLiteral("http://h/page"), fragment)), match);
    QCOMPARE(anchors.find(QStringLiteral("http://h/other"), fragment), PageAnchors::Match::Unknown);
}

void TstPageAnchors::findInDocument_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<int>("match");
    using Match = PageAnchors::Match;
    QTest::newRow("a heading") << "usage" << int(Match::Found);
    QTest::newRow("a heading as GitHub prefixes it") << "user-content-usage" << int(Match::Found);
    QTest::newRow("a heading in another case") << "Usage" << int(Match::Found);
    QTest::newRow("missing") << "nowhere" << int(Match::Missing);
    QTest::newRow("a line") << "L2" << int(Match::Found);
    QTest::newRow("past the last line") << "L4" << int(Match::Missing);
}

void TstPageAnchors::findInDocument()
{
    // A rendered Markdown file knows its headings, a file of code its lines.
    QFETCH(QString, fragment);
    QFETCH(int, match);
    PageAnchors anchors;
    anchors.addDocument(QStringLiteral("https://github.com/o/r/blob/main/README.md"), {"usage"},
                        {FragmentTarget::Kind::RenderedMarkdown, 0});
    anchors.addDocument(QStringLiteral("https://github.com/o/r/blob/main/a.c"), {}, {FragmentTarget::Kind::CodeFile, 3});
    const bool line = fragment.startsWith(u'L');
    const QString key = line ? QStringLiteral("https://github.com/o/r/blob/main/a.c")
                             : QStringLiteral("https://github.com/o/r/blob/main/README.md");
    QVERIFY(anchors.hasPage(key));
    QCOMPARE(int(anchors.find(key, fragment)), match);
}

void TstPageAnchors::productToken_data()
{
    QTest::addColumn<QByteArray>("userAgent");
    QTest::addColumn<QByteArray>("token");
    QTest::newRow("ours") << QByteArray("korvel-check/1.4.0") << QByteArray("korvel-check");
    QTest::newRow("a browser's") << QByteArray("Mozilla/5.0 (X11)") << QByteArray("Mozilla");
    QTest::newRow("a bare name") << QByteArray("sitebot") << QByteArray("sitebot");
    QTest::newRow("none") << QByteArray() << QByteArray("korvel-check");
}

void TstPageAnchors::productToken()
{
    QFETCH(QByteArray, userAgent);
    QFETCH(QByteArray, token);
    QCOMPARE(RobotsStore::productTokenOf(userAgent), token);
}

QTEST_APPLESS_MAIN(TstPageAnchors)
#include "tst_pageanchors.moc"
