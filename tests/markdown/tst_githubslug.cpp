#include "markdown/githubslug.h"

#include <QTest>

// The anchors GitHub makes for headings. Unless a row says otherwise, the
// expected values are vectors from github-slugger's fixtures, which were
// taken from headings rendered by GitHub.
class TestGithubSlug : public QObject
{
    Q_OBJECT

private slots:
    void slugsHeading_data();
    void slugsHeading();
    void makesAnchorsUnique_data();
    void makesAnchorsUnique();
};

void TestGithubSlug::slugsHeading_data()
{
    QTest::addColumn<QByteArray>("heading");
    QTest::addColumn<QByteArray>("slug");

    QTest::newRow("basic") << QByteArray("alpha") << QByteArray("alpha");
    QTest::newRow("camel case lowered") << QByteArray("bravoCharlieDelta") << QByteArray("bravocharliedelta");
    QTest::newRow("underscores kept") << QByteArray("__proto__") << QByteArray("__proto__");
    QTest::newRow("dash kept, spaces each a dash") << QByteArray("heading with a - dash") << QByteArray("heading-with-a---dash");
    QTest::newRow("underscore between spaces") << QByteArray("heading with an _ underscore") << QByteArray("heading-with-an-_-underscore");
    QTest::newRow("dot dropped") << QByteArray("heading with a period.txt") << QByteArray("heading-with-a-periodtxt");
    QTest::newRow("dots, parentheses, brackets, comma dropped")
        << QByteArray("exchange.bind_headers(exchange, routing [, bindCallback])")
        << QByteArray("exchangebind_headersexchange-routing--bindcallback");
    QTest::newRow("lone space") << QByteArray(" ") << QByteArray("-");
    QTest::newRow("initial and final spaces kept") << QByteArray(" a ") << QByteArray("-a-");
    QTest::newRow("typographic apostrophe dropped") << QByteArray("apostrophe’s should be trimmed") << QByteArray("apostrophes-should-be-trimmed");
    QTest::newRow("heart symbol dropped") << QByteArray("I ♥ unicode") << QByteArray("i--unicode");
    QTest::newRow("en dash dropped") << QByteArray("en–dash") << QByteArray("endash");
    QTest::newRow("emoji dropped") << QByteArray("😄 unicode emoji") << QByteArray("-unicode-emoji");
    QTest::newRow("emoji around an underscore") << QByteArray("😄_😄 unicode emoji") << QByteArray("_-unicode-emoji");
    QTest::newRow("gemoji shortcode keeps its name") << QByteArray(":ok_hand: Single") << QByteArray("ok_hand-single");
    QTest::newRow("Cyrillic lowered") << QByteArray("Профили пользователей") << QByteArray("профили-пользователей");
    QTest::newRow("Cyrillic and Han") << QByteArray("Привет non-latin 你好") << QByteArray("привет-non-latin-你好");
    QTest::newRow("connector punctuation kept") << QByteArray("a_ ‿ ⁀ ＿b") << QByteArray("a_-‿-⁀-＿b");
    QTest::newRow("closing punctuation dropped") << QByteArray("a) ] } 」b") << QByteArray("a---b");
    QTest::newRow("currency dropped") << QByteArray("a$ € ¥b") << QByteArray("a--b");
    QTest::newRow("letter numbers lowered and kept") << QByteArray("aⅠ Ⅻ ⅻb") << QByteArray("aⅰ-ⅻ-ⅻb");
    QTest::newRow("decimal digits of other scripts kept") << QByteArray("a0 ١ ९b") << QByteArray("a0-١-९b");
    QTest::newRow("combining marks kept") << QByteArray("à ̅b") << QByteArray("à-̅b");
    QTest::newRow("line separator dropped") << QByteArray("a\u2028b") << QByteArray("ab");
    // Not from those fixtures: the lowering is JavaScript's toLowerCase (the
    // fixtures' own), which maps a final capital sigma to 'ς' and 'İ' to 'i'
    // plus a combining dot; bytes that are not UTF-8 read as U+FFFD.
    QTest::newRow("final sigma") << QByteArray("ΟΔΟΣ") << QByteArray("\u03bf\u03b4\u03bf\u03c2");
    QTest::newRow("dotted capital I") << QByteArray("\u0130") << QByteArray("i\u0307");
    QTest::newRow("invalid UTF-8 dropped") << QByteArray("a\xff" "b") << QByteArray("ab");
}

void TestGithubSlug::slugsHeading()
{
    QFETCH(QByteArray, heading);
    QFETCH(QByteArray, slug);
    QCOMPARE(QByteArray::fromStdString(githubHeadingSlug(heading.toStdString())), slug);
}

void TestGithubSlug::makesAnchorsUnique_data()
{
    QTest::addColumn<QStringList>("slugs");
    QTest::addColumn<QStringList>("anchors");

    QTest::newRow("basic repeat") << QStringList{"alpha", "alpha"} << QStringList{"alpha", "alpha-1"};
    QTest::newRow("three times") << QStringList{"golf", "golf", "golf"} << QStringList{"golf", "golf-1", "golf-2"};
    QTest::newRow("repeat collides with a written number")
        << QStringList{"echo", "echo", "echo-1", "echo-1", "echo"}
        << QStringList{"echo", "echo-1", "echo-1-1", "echo-1-2", "echo-2"};
    QTest::newRow("written number first") << QStringList{"foxtrot-1", "foxtrot", "foxtrot"}
                                          << QStringList{"foxtrot-1", "foxtrot", "foxtrot-2"};
    QTest::newRow("dashes at both ends") << QStringList{"-a-", "-a-"} << QStringList{"-a-", "-a--1"};
    // Not from the fixtures: the same rule on headings with no slug at all.
    QTest::newRow("empty slugs") << QStringList{"", ""} << QStringList{"", "-1"};
}

void TestGithubSlug::makesAnchorsUnique()
{
    QFETCH(QStringList, slugs);
    QFETCH(QStringList, anchors);
    std::vector<std::string> in;
    for (const QString &slug : slugs)
        in.push_back(slug.toStdString());
    QStringList made;
    for (const std::string &anchor : uniqueHeadingAnchors(in))
        made << QString::fromStdString(anchor);
    QCOMPARE(made, anchors);
}

QTEST_APPLESS_MAIN(TestGithubSlug)
#include "tst_githubslug.moc"
