// The text report's list of broken links: by the page that holds them, in
// line order, each link as written and where it led; a fault repeated on
// many pages once, with its first places; text from outside kept from the
// terminal; colours only when asked for.
#include "report/textgroups.h"

#include <QTest>

namespace {

CheckResult broken(const QString &url, int status, const QString &detail, const QList<LinkSource> &sources)
{
    CheckResult result;
    result.url = url;
    result.status = status;
    result.category = status == 404 ? QStringLiteral("not found") : QStringLiteral("other");
    result.detail = detail;
    result.sources = sources;
    result.source = sources.isEmpty() ? QString() : sources.first().text();
    return result;
}

// A link to url on each of `pages` pages, p1.html to pN.html, at line 3.
QList<LinkSource> onPages(int pages, const QString &written)
{
    QList<LinkSource> sources;
    for (int i = 1; i <= pages; ++i)
        sources.append({QStringLiteral("p%1.html").arg(i), 3, 7, written});
    return sources;
}

// Their lines in an entry, the places padded to the widest.
QByteArray placeLines(int from, int to, const char *written)
{
    const qsizetype width = written[0] ? QStringLiteral("p%1.html:3:7").arg(to).size() : 0;
    QByteArray lines;
    for (int i = from; i <= to; ++i)
        lines += "  " + QStringLiteral("p%1.html:3:7").arg(i).leftJustified(width).toUtf8()
               + (written[0] ? QByteArray(" ") + written : QByteArray()) + '\n';
    return lines;
}

} // namespace

class TstTextGroups : public QObject
{
    Q_OBJECT

private slots:
    void list_data();
    void list();
    void colour();
};

void TstTextGroups::list_data()
{
    QTest::addColumn<QList<CheckResult>>("results");
    QTest::addColumn<bool>("allPlaces");
    QTest::addColumn<QByteArray>("text");

    const QString a = QStringLiteral("https://h/a.html");
    const QString b = QStringLiteral("https://h/b.html");
    const QString gone = QStringLiteral("file:///s/gone.html");
    QTest::newRow("nothing broken") << QList<CheckResult>() << false << QByteArray();
    QTest::newRow("a URL argument")
        << QList<CheckResult>{broken("https://h/x", 404, {}, {{"argument", 0, 0}})} << false
        << QByteArray("command line\n  https://h/x (404 not found)\n");
    QTest::newRow("a link on two pages, a page with two links in line order")
        << QList<CheckResult>{broken("https://h/gone", 404, {}, {{a, 9, 4}, {b, 7, 1}}),
                              broken("https://h/a.html#x", 200, "fragment #x not found", {{a, 3, 10}})}
        << false
        << QByteArray("https://h/a.html\n"
                      "  3:10 https://h/a.html#x (fragment #x not found)\n"
                      "  9:4  https://h/gone (404 not found)\n"
                      "\n"
                      "https://h/b.html\n"
                      "  7:1 https://h/gone (404 not found)\n");
    QTest::newRow("a URL file's line, no answer")
        << QList<CheckResult>{broken("https://h/", 0, "Connection refused", {{"urls.txt", 4, 0, "h/"}, {"argument", 0, 0}})}
        << false
        << QByteArray("urls.txt\n  4 h/ -> https://h/ (Connection refused)\n\ncommand line\n  https://h/ (Connection refused)\n");
    QTest::newRow("a local link as written and where it led")
        << QList<CheckResult>{broken(gone, 0, "no such file", {{"docs/x.md", 12, 5, "../gone.html"}}),
                              broken("file:///s/a.html#x", 0, "fragment #x not found", {{"docs/x.md", 2, 1, "file:///s/a.html#x"}})}
        << false
        << QByteArray("docs/x.md\n"
                      "  2:1  file:///s/a.html#x (fragment #x not found)\n"
                      "  12:5 ../gone.html -> file:///s/gone.html (no such file)\n");
    QTest::newRow("a fault on 3 pages: under each")
        << QList<CheckResult>{broken(gone, 0, "no such file", onPages(3, "gone.html"))} << false
        << QByteArray("p1.html\n  3:7 gone.html -> file:///s/gone.html (no such file)\n\n"
                      "p2.html\n  3:7 gone.html -> file:///s/gone.html (no such file)\n\n"
                      "p3.html\n  3:7 gone.html -> file:///s/gone.html (no such file)\n");
    QTest::newRow("a fault on 30 pages: one entry, its first places")
        << QList<CheckResult>{broken(gone, 0, "no such file", onPages(30, "gone.html"))} << false
        << "file:///s/gone.html (no such file), on 30 pages\n" + placeLines(1, 3, "gone.html")
               + "  and 27 more places (--all-places lists them)\n";
    QTest::newRow("a fault on 30 pages, every place")
        << QList<CheckResult>{broken(gone, 0, "no such file", onPages(30, "gone.html"))} << true
        << "file:///s/gone.html (no such file), on 30 pages\n" + placeLines(1, 30, "gone.html");
    QTest::newRow("one more place")
        << QList<CheckResult>{broken("https://h/gone", 404, {}, onPages(4, {}))} << false
        << "https://h/gone (404 not found), on 4 pages\n" + placeLines(1, 3, "")
               + "  and 1 more place (--all-places lists them)\n";
    QTest::newRow("the fragments of a missing page fold into its entry")
        << QList<CheckResult>{broken("https://h/gone#a", 404, {}, onPages(2, {})),
                              broken("https://h/ok.html#b", 200, "fragment #b not found", {{a, 1, 1}}),
                              broken("https://h/gone#b", 404, {}, {{"p3.html", 3, 7}, {"p4.html", 3, 7}})}
        << false
        << QByteArray("https://h/a.html\n  1:1 https://h/ok.html#b (fragment #b not found)\n\n"
                      "https://h/gone (404 not found), on 4 pages\n"
                      "  p1.html:3:7 #a\n  p2.html:3:7 #a\n  p3.html:3:7 #b\n"
                      "  and 1 more place (--all-places lists them)\n");
    QTest::newRow("text from outside cannot reach the terminal")
        << QList<CheckResult>{broken("https://h/x", 0, "no\x1b[2Jway", {{"a\nb.html", 1, 2, "x\x1b]8;;y\x07\t"}})}
        << false
        << QByteArray("a\\nb.html\n  1:2 x\\x1b]8;;y\\x07\\t -> https://h/x (no\\x1b[2Jway)\n");
}

void TstTextGroups::list()
{
    QFETCH(QList<CheckResult>, results);
    QFETCH(bool, allPlaces);
    QFETCH(QByteArray, text);
    QCOMPARE(textBrokenList(results, TextStyle(false), allPlaces), text);
}

void TstTextGroups::colour()
{
    const QList<CheckResult> results{broken("https://h/x", 404, {}, {{"p.html", 1, 2}})};
    QCOMPARE(textBrokenList(results, TextStyle(true), false),
             QByteArray("\x1b[1mp.html\x1b[0m\n  \x1b[36m1:2\x1b[0m https://h/x (\x1b[31m404 not found\x1b[0m)\n"));
}

QTEST_APPLESS_MAIN(TstTextGroups)
#include "tst_textgroups.moc"
