#include "url/urlfilter.h"

#include <QTest>

// --include and --exclude: excluded when an exclude matches, unless an
// include matches too.
class TestUrlFilter : public QObject
{
    Q_OBJECT

private slots:
    void skips_data();
    void skips();
    void rejectsBadPattern_data();
    void rejectsBadPattern();
    void reasons_data();
    void reasons();
};

void TestUrlFilter::skips_data()
{
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<QStringList>("excludes");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("skipped");

    const QStringList none;
    QTest::newRow("no patterns") << none << none << "https://h/a" << false;
    QTest::newRow("exclude matches") << none << QStringList{"/private/"} << "https://h/private/x" << true;
    QTest::newRow("exclude misses") << none << QStringList{"/private/"} << "https://h/public/x" << false;
    QTest::newRow("unanchored") << none << QStringList{"h/p"} << "https://h/p" << true;
    QTest::newRow("anchored by the pattern") << none << QStringList{"^https://h/$"} << "https://h/x" << false;
    QTest::newRow("whole URL, scheme too") << none << QStringList{"^http:"} << "http://h/" << true;
    QTest::newRow("include rescues") << QStringList{"keep"} << QStringList{"/private/"}
                                     << "https://h/private/keep" << false;
    QTest::newRow("include alone skips nothing") << QStringList{"keep"} << none << "https://h/x" << false;
    QTest::newRow("include misses") << QStringList{"keep"} << QStringList{"/private/"}
                                    << "https://h/private/x" << true;
    QTest::newRow("Perl syntax") << none << QStringList{R"(\.(?:pdf|zip)$)"} << "https://h/a.zip" << true;
    QTest::newRow("case-sensitive") << none << QStringList{"PDF"} << "https://h/a.pdf" << false;
    QTest::newRow("inline case flag") << none << QStringList{"(?i)PDF"} << "https://h/a.pdf" << true;
    QTest::newRow("second exclude") << none << QStringList{"nope", "b"} << "https://h/b" << true;
}

void TestUrlFilter::skips()
{
    QFETCH(QStringList, includes);
    QFETCH(QStringList, excludes);
    QFETCH(QString, url);
    QFETCH(bool, skipped);

    QString error;
    const std::optional<UrlFilter> filter = UrlFilter::fromPatterns(includes, excludes, &error);
    QVERIFY2(filter, qPrintable(error));
    QCOMPARE(filter->skips(url), skipped);
}

void TestUrlFilter::rejectsBadPattern_data()
{
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<QStringList>("excludes");
    QTest::addColumn<QString>("error");

    QTest::newRow("bad exclude") << QStringList{} << QStringList{"ok", "(a"} << "--exclude (a: ";
    QTest::newRow("bad include") << QStringList{"[z-a]"} << QStringList{} << "--include [z-a]: ";
}

void TestUrlFilter::rejectsBadPattern()
{
    QFETCH(QStringList, includes);
    QFETCH(QStringList, excludes);
    QFETCH(QString, error);

    QString why;
    QVERIFY(!UrlFilter::fromPatterns(includes, excludes, &why));
    QVERIFY2(why.startsWith(error), qPrintable(why));
    QVERIFY2(why.contains(u"at offset"), qPrintable(why));
}

void TestUrlFilter::reasons_data()
{
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reason");

    // --exclude "/a", then the listed "/a/b" and "/c".
    QTest::newRow("--exclude first") << QStringList() << "https://h/a/b" << "excluded by --exclude";
    QTest::newRow("a listed pattern's own reason") << QStringList() << "https://h/c" << "excluded by .korvel-ignore line 4";
    QTest::newRow("--include takes it back") << QStringList{"h/c"} << "https://h/c" << "";
    QTest::newRow("none") << QStringList() << "https://h/d" << "";
}

// Each exclude pattern says why it skipped a URL: --exclude, or the line
// of the file that listed it.
void TestUrlFilter::reasons()
{
    QFETCH(QStringList, includes);
    QFETCH(QString, url);
    QFETCH(QString, reason);
    QString error;
    std::optional<UrlFilter> filter = UrlFilter::fromPatterns(includes, {"/a"}, &error);
    QVERIFY(filter);
    filter->addExclude("/a/b", "excluded by .korvel-ignore line 2");
    filter->addExclude("/c", "excluded by .korvel-ignore line 4");
    QCOMPARE(filter->skipReason(url), reason);
    QCOMPARE(filter->skips(url), !reason.isEmpty());
}

QTEST_APPLESS_MAIN(TestUrlFilter)
#include "tst_urlfilter.moc"
