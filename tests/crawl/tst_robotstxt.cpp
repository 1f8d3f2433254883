#include "crawl/robotstxt.h"
#include "crawl/robotspattern.h"

#include <QTest>

// robots.txt as RFC 9309 reads it: which group applies, which rule wins,
// how paths are compared, what a failed fetch means.
class TestRobotsTxt : public QObject
{
    Q_OBJECT

private slots:
    void rfcSimpleExample_data();
    void rfcSimpleExample();
    void decides_data();
    void decides();
    void matchesPatterns_data();
    void matchesPatterns();
    void readsCrawlDelay_data();
    void readsCrawlDelay();
    void collectsSitemaps();
    void followsAnswerStatus_data();
    void followsAnswerStatus();
    void readsOnlyTheFirst500KiB();
};

// RFC 9309 section 5.1, "Simple Example".
static const char rfcExample[] = "User-Agent: *\n"
                                 "Disallow: *.gif$\n"
                                 "Disallow: /example/\n"
                                 "Allow: /publications/\n"
                                 "\n"
                                 "User-Agent: foobot\n"
                                 "Disallow:/\n"
                                 "Allow:/example/page.html\n"
                                 "Allow:/example/allowed.gif\n"
                                 "\n"
                                 "User-Agent: barbot\n"
                                 "User-Agent: bazbot\n"
                                 "Disallow: /example/page.html\n"
                                 "\n"
                                 "User-Agent: quxbot\n"
                                 "\n"
                                 "EOF\n";

void TestRobotsTxt::rfcSimpleExample_data()
{
    QTest::addColumn<QByteArray>("agent");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("RFC 9309 5.1: foobot, allowed page") << QByteArray("foobot") << QByteArray("/example/page.html") << true;
    QTest::newRow("RFC 9309 5.1: foobot, allowed gif") << QByteArray("foobot") << QByteArray("/example/allowed.gif") << true;
    QTest::newRow("RFC 9309 5.1: foobot, anything else") << QByteArray("foobot") << QByteArray("/publications/") << false;
    QTest::newRow("RFC 9309 5.1: foobot, root") << QByteArray("foobot") << QByteArray("/") << false;
    QTest::newRow("RFC 9309 5.1: barbot, the page") << QByteArray("barbot") << QByteArray("/example/page.html") << false;
    QTest::newRow("RFC 9309 5.1: bazbot shares the group") << QByteArray("bazbot") << QByteArray("/example/page.html") << false;
    QTest::newRow("RFC 9309 5.1: barbot, other pages") << QByteArray("barbot") << QByteArray("/example/other.gif") << true;
    QTest::newRow("RFC 9309 5.1: quxbot, empty group") << QByteArray("quxbot") << QByteArray("/example/page.html") << true;
    QTest::newRow("RFC 9309 5.1: others, gif") << QByteArray("korvel-check") << QByteArray("/a/b.gif") << false;
    QTest::newRow("RFC 9309 5.1: others, gif with query") << QByteArray("korvel-check") << QByteArray("/a/b.gif?x") << true;
    QTest::newRow("RFC 9309 5.1: others, example") << QByteArray("korvel-check") << QByteArray("/example/x") << false;
    QTest::newRow("RFC 9309 5.1: others, publications") << QByteArray("korvel-check") << QByteArray("/publications/x") << true;
    QTest::newRow("RFC 9309 5.1: others, root") << QByteArray("korvel-check") << QByteArray("/") << true;
    QTest::newRow("RFC 9309 5.1: agent case") << QByteArray("FooBot") << QByteArray("/") << false;
}

void TestRobotsTxt::rfcSimpleExample()
{
    QFETCH(QByteArray, agent);
    QFETCH(QByteArray, target);
    QFETCH(bool, allowed);
    QCOMPARE(RobotsTxt::parse(rfcExample, agent).allowsTarget(target), allowed);
}

void TestRobotsTxt::decides_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("allowed");

    // RFC 9309 section 5.2, "Longest Match".
    const QByteArray longest = "User-Agent: korvel-check\n"
                               "Allow: /example/page/\n"
                               "Disallow: /example/page/disallowed.gif\n";
    QTest::newRow("RFC 9309 5.2: shorter allow") << longest << QByteArray("/example/page/") << true;
    QTest::newRow("RFC 9309 5.2: longer disallow") << longest << QByteArray("/example/page/disallowed.gif") << false;

    const QByteArray tie = "user-agent: *\nallow: /page\ndisallow: /page\n";
    QTest::newRow("allow wins a tie") << tie << QByteArray("/page") << true;
    const QByteArray tieReversed = "user-agent: *\ndisallow: /page\nallow: /page\n";
    QTest::newRow("allow wins a tie, either order") << tieReversed << QByteArray("/page") << true;
    const QByteArray longer = "user-agent: *\ndisallow: /\nallow: /pub\n";
    QTest::newRow("longer allow beats root") << longer << QByteArray("/pub/x") << true;
    QTest::newRow("root disallow elsewhere") << longer << QByteArray("/priv") << false;

    QTest::newRow("empty file") << QByteArray() << QByteArray("/x") << true;
    QTest::newRow("empty disallow allows") << QByteArray("user-agent: *\ndisallow:\n") << QByteArray("/x") << true;
    QTest::newRow("no matching group") << QByteArray("user-agent: otherbot\ndisallow: /\n") << QByteArray("/x") << true;
    QTest::newRow("our group over star")
        << QByteArray("user-agent: *\ndisallow: /\n\nuser-agent: korvel-check\ndisallow: /private\n")
        << QByteArray("/public") << true;
    QTest::newRow("groups naming us merge")
        << QByteArray("user-agent: korvel-check\ndisallow: /a\n\nuser-agent: korvel-check\ndisallow: /b\n")
        << QByteArray("/b") << false;
    QTest::newRow("version after token") << QByteArray("user-agent: Korvel-Check/2.0\ndisallow: /\n")
                                         << QByteArray("/x") << false;
    QTest::newRow("longer token is another agent")
        << QByteArray("user-agent: korvel-checker\ndisallow: /\n") << QByteArray("/x") << true;
    QTest::newRow("rule before any agent ignored") << QByteArray("disallow: /\nuser-agent: *\nallow: /x\n")
                                                   << QByteArray("/y") << true;
    QTest::newRow("keys in any case, spaces") << QByteArray("USER-AGENT :  *\nDisAllow :  /x  \n")
                                              << QByteArray("/x") << false;
    QTest::newRow("comment after rule") << QByteArray("user-agent: *\ndisallow: /x # private\n")
                                        << QByteArray("/x") << false;
    QTest::newRow("comment line") << QByteArray("# user-agent: *\n# disallow: /\n") << QByteArray("/x") << true;
    QTest::newRow("CR line ends") << QByteArray("user-agent: *\rdisallow: /x\r") << QByteArray("/x/y") << false;
    QTest::newRow("CRLF line ends") << QByteArray("user-agent: *\r\ndisallow: /x\r\n") << QByteArray("/x/y") << false;
    QTest::newRow("line without colon ignored") << QByteArray("user-agent: *\nnonsense\ndisallow: /x\n")
                                                << QByteArray("/x") << false;
    QTest::newRow("agent after rule starts a group")
        << QByteArray("user-agent: korvel-check\ndisallow: /a\nuser-agent: other\ndisallow: /b\n")
        << QByteArray("/b") << true;
    QTest::newRow("sitemap between agents keeps group")
        << QByteArray("user-agent: other\nsitemap: https://h/s.xml\nuser-agent: korvel-check\ndisallow: /b\n")
        << QByteArray("/b") << false;
    QTest::newRow("robots.txt always allowed") << QByteArray("user-agent: *\ndisallow: /\n")
                                               << QByteArray("/robots.txt") << true;
    QTest::newRow("query matched") << QByteArray("user-agent: *\ndisallow: /*?sort=\n")
                                   << QByteArray("/list?sort=up") << false;
}

void TestRobotsTxt::decides()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, target);
    QFETCH(bool, allowed);
    QCOMPARE(RobotsTxt::parse(file).allowsTarget(target), allowed);
}

void TestRobotsTxt::matchesPatterns_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("matches");

    QTest::newRow("prefix") << QByteArray("/fish") << QByteArray("/fish.html") << true;
    QTest::newRow("case-sensitive") << QByteArray("/fish") << QByteArray("/Fish") << false;
    QTest::newRow("not a prefix") << QByteArray("/fish") << QByteArray("/catfish") << false;
    QTest::newRow("wildcard") << QByteArray("/*.php") << QByteArray("/a/b.php?x") << true;
    QTest::newRow("wildcard, anchored") << QByteArray("/*.php$") << QByteArray("/a/b.php?x") << false;
    QTest::newRow("anchored exact") << QByteArray("/a$") << QByteArray("/a") << true;
    QTest::newRow("anchored, longer") << QByteArray("/a$") << QByteArray("/ab") << false;
    QTest::newRow("two wildcards") << QByteArray("/*/x/*.gif") << QByteArray("/a/b/x/c.gif") << true;
    QTest::newRow("wildcard backtracks") << QByteArray("/*ab$") << QByteArray("/aab") << true;
    QTest::newRow("wildcard matches empty") << QByteArray("/a*b") << QByteArray("/ab") << true;
    QTest::newRow("trailing wildcard, anchored") << QByteArray("/a*$") << QByteArray("/abc") << true;
    QTest::newRow("dollar inside is literal") << QByteArray("/a$b") << QByteArray("/a%24b") << true;
    // RFC 9309 section 2.2.2, the table of percent-encoded paths.
    QTest::newRow("RFC 9309 2.2.2: query kept") << QByteArray("/foo/bar?baz=quz") << QByteArray("/foo/bar?baz=quz") << true;
    QTest::newRow("RFC 9309 2.2.2: UTF-8 in the file") << QByteArray("/foo/bar/ツ") << QByteArray("/foo/bar/%E3%83%84") << true;
    QTest::newRow("RFC 9309 2.2.2: encoded in the file") << QByteArray("/foo/bar/%E3%83%84") << QByteArray("/foo/bar/%e3%83%84") << true;
    QTest::newRow("RFC 9309 2.2.2: unreserved decoded") << QByteArray("/foo/bar/%62%61%7A") << QByteArray("/foo/bar/baz") << true;
    // RFC 9309 section 2.2.3: a special character matched as written.
    QTest::newRow("RFC 9309 2.2.3: escaped star") << QByteArray("/path/file-with-a-%2A.html") << QByteArray("/path/file-with-a-*.html") << true;
    QTest::newRow("RFC 9309 2.2.3: escaped dollar") << QByteArray("/path/foo-%24") << QByteArray("/path/foo-$") << true;
    QTest::newRow("reserved escape stays distinct") << QByteArray("/a%2Fb") << QByteArray("/a/b") << false;
}

void TestRobotsTxt::matchesPatterns()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, target);
    QFETCH(bool, matches);
    QCOMPARE(robotsPatternMatches(canonicalRobotsPattern(pattern), canonicalRobotsTarget(target)), matches);
}

void TestRobotsTxt::readsCrawlDelay_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<double>("delay"); // -1: none

    QTest::newRow("whole seconds") << QByteArray("user-agent: *\ncrawl-delay: 5\n") << 5.0;
    QTest::newRow("fraction") << QByteArray("user-agent: *\ncrawl-delay: 0.5\n") << 0.5;
    QTest::newRow("our group's") << QByteArray("user-agent: *\ncrawl-delay: 9\n\nuser-agent: korvel-check\ncrawl-delay: 2\n") << 2.0;
    QTest::newRow("other agent's ignored") << QByteArray("user-agent: other\ncrawl-delay: 9\n") << -1.0;
    QTest::newRow("negative ignored") << QByteArray("user-agent: *\ncrawl-delay: -1\n") << -1.0;
    QTest::newRow("word ignored") << QByteArray("user-agent: *\ncrawl-delay: soon\n") << -1.0;
    QTest::newRow("infinite ignored") << QByteArray("user-agent: *\ncrawl-delay: inf\n") << -1.0;
    QTest::newRow("none") << QByteArray("user-agent: *\ndisallow: /x\n") << -1.0;
}

void TestRobotsTxt::readsCrawlDelay()
{
    QFETCH(QByteArray, file);
    QFETCH(double, delay);
    const std::optional<double> read = RobotsTxt::parse(file).crawlDelay();
    if (delay < 0)
        QVERIFY(!read);
    else
        QCOMPARE(read.value_or(-1), delay);
}

void TestRobotsTxt::collectsSitemaps()
{
    const RobotsTxt robots = RobotsTxt::parse("Sitemap: https://h/a.xml\n"
                                              "user-agent: other\n"
                                              "disallow: /\n"
                                              "SITEMAP:https://h/b.xml.gz # second\n"
                                              "sitemap:\n");
    QCOMPARE(robots.sitemaps(), QStringList({"https://h/a.xml", "https://h/b.xml.gz"}));
}

void TestRobotsTxt::followsAnswerStatus_data()
{
    QTest::addColumn<int>("status"); // 0: no answer
    QTest::addColumn<QString>("failure"); // why there was none
    QTest::addColumn<QString>("refusal"); // of /x: empty when it may be read

    // The body disallows /x; only a successful answer reads it.
    QTest::newRow("200 reads the file") << 200 << QString() << "disallowed by robots.txt";
    QTest::newRow("RFC 9309 2.3.1.3: 404 allows all") << 404 << QString() << QString();
    QTest::newRow("RFC 9309 2.3.1.3: 401 allows all") << 401 << QString() << QString();
    QTest::newRow("RFC 9309 2.3.1.3: 403 allows all") << 403 << QString() << QString();
    QTest::newRow("RFC 9309 2.3.1.3: 429 is a 4xx, and allows all") << 429 << QString() << QString();
    QTest::newRow("RFC 9309 2.3.1.2: redirects left over allow all") << 301 << QString() << QString();
    QTest::newRow("RFC 9309 2.3.1.4: 500 disallows all") << 500 << QString() << "robots.txt unreachable: 500";
    QTest::newRow("RFC 9309 2.3.1.4: 503 disallows all") << 503 << QString() << "robots.txt unreachable: 503";
    QTest::newRow("a status no range names disallows all") << 999 << QString() << "robots.txt unreachable: 999";
    QTest::newRow("RFC 9309 2.3.1.4: no answer disallows all")
        << 0 << "connection reset" << "robots.txt unreachable: connection reset";
    QTest::newRow("no answer, and no word why") << 0 << QString() << "robots.txt unreachable: no answer";
}

void TestRobotsTxt::followsAnswerStatus()
{
    QFETCH(int, status);
    QFETCH(QString, failure);
    QFETCH(QString, refusal);
    const RobotsTxt robots = RobotsTxt::fromAnswer(status, "user-agent: *\ndisallow: /x\n", failure);
    QCOMPARE(robots.refusal(QUrl("https://h/x")), refusal);
    QCOMPARE(robots.allows(QUrl("https://h/x")), refusal.isEmpty());
    QVERIFY(robots.allows(QUrl("https://h/robots.txt")));
    // A site kept out is kept out whole; rules keep out only what they name.
    const bool unreachable = refusal.startsWith(u"robots.txt unreachable");
    QCOMPARE(robots.unreachable(), unreachable ? refusal : QString());
    QCOMPARE(robots.allows(QUrl("https://h/y")), !unreachable);
}

void TestRobotsTxt::readsOnlyTheFirst500KiB()
{
    // A rule past the limit is not read, nor is the line the limit cuts.
    QByteArray file = "user-agent: *\ndisallow: /early\n";
    while (file.size() < RobotsTxt::maxBytes - 10)
        file += "# padding padding padding padding padding padding padding\n";
    file += "disallow: /cut-line-that-goes-past-the-limit\ndisallow: /late\n";
    const RobotsTxt robots = RobotsTxt::parse(file);
    QVERIFY(robots.truncated());
    QVERIFY(!robots.allowsTarget("/early"));
    QVERIFY(robots.allowsTarget("/late"));
    QVERIFY(robots.allowsTarget("/cut"));
    QVERIFY(!RobotsTxt::parse("user-agent: *\n").truncated());
}

QTEST_APPLESS_MAIN(TestRobotsTxt)
#include "tst_robotstxt.moc"
