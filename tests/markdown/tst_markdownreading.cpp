#include "markdown/markdownreading.h"

#include <QTest>

// What a Markdown document links to, and where: each found link is shown as
// "LINE:COLUMN URL", in document order.
class TestMarkdownReading : public QObject
{
    Q_OBJECT

private slots:
    void findsLinks_data();
    void findsLinks();
    void placesLinks_data();
    void placesLinks();
    void makesHeadingAnchors_data();
    void makesHeadingAnchors();
    void handsOverRawHtml();
    void readsLongDocumentsInPart();
};

namespace {

QStringList found(const QByteArray &document)
{
    QStringList links;
    for (const FoundLink &link : readMarkdownLinks(document.toStdString()).links)
        links << QStringLiteral("%1:%2 %3").arg(link.line).arg(link.column).arg(QString::fromStdString(link.url));
    return links;
}

QStringList list(const char *joined)
{
    return QString::fromUtf8(joined).split(u';', Qt::SkipEmptyParts);
}

} // namespace

void TestMarkdownReading::findsLinks_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("links");

    // Links of every kind.
    QTest::newRow("inline") << QByteArray("See [the docs](http://x.com/docs).") << list("1:16 http://x.com/docs");
    QTest::newRow("inline with title") << QByteArray("[t](http://x.com \"Title\")") << list("1:5 http://x.com");
    QTest::newRow("inline in angle brackets") << QByteArray("[t](<http://x.com/a b>)") << list("1:6 http://x.com/a b");
    QTest::newRow("relative and fragment") << QByteArray("[a](docs/a.md) [b](#usage)") << list("1:5 docs/a.md;1:20 #usage");
    QTest::newRow("full reference") << QByteArray("[t][r]\n\n[r]: http://x.com") << list("1:1 http://x.com");
    QTest::newRow("collapsed reference, label case ignored") << QByteArray("[R][]\n\n[r]: http://x.com") << list("1:1 http://x.com");
    QTest::newRow("shortcut reference") << QByteArray("[r]\n\n[r]: http://x.com") << list("1:1 http://x.com");
    QTest::newRow("reference used twice") << QByteArray("[a][r] [b][r]\n\n[r]: u") << list("1:1 u;1:8 u");
    QTest::newRow("image") << QByteArray("![alt](img/logo.png)") << list("1:8 img/logo.png");
    QTest::newRow("image by reference") << QByteArray("![alt][r]\n\n[r]: logo.png") << list("1:1 logo.png");
    QTest::newRow("image inside a link") << QByteArray("[![badge](b.svg)](http://ci.x)") << list("1:11 b.svg;1:19 http://ci.x");
    QTest::newRow("thumbnail linking to its picture") << QByteArray("[![t](p.png)](p.png)") << list("1:7 p.png;1:15 p.png");
    QTest::newRow("autolink") << QByteArray("<https://x.com/a>") << list("1:2 https://x.com/a");
    QTest::newRow("e-mail autolink") << QByteArray("<me@x.org>") << list("1:2 mailto:me@x.org");
    QTest::newRow("strikethrough keeps its link") << QByteArray("~~[t](u)~~") << list("1:7 u");
    QTest::newRow("link in a table cell") << QByteArray("| a | b |\n|---|---|\n| [t](u) | http://x.com |") << list("3:7 u;3:12 http://x.com");
    QTest::newRow("link in a heading") << QByteArray("# See [t](u)") << list("1:11 u");
    QTest::newRow("bare URL in a footnote") << QByteArray("Text[^1]\n\n[^1]: http://x.com") << list("3:7 http://x.com");

    // Bare URLs where GitHub links them.
    QTest::newRow("bare https") << QByteArray("go to https://x.com/a now") << list("1:7 https://x.com/a");
    QTest::newRow("bare www gets http") << QByteArray("at www.x.com today") << list("1:4 http://www.x.com");
    QTest::newRow("bare e-mail gets mailto") << QByteArray("write to me@x.org.") << list("1:10 mailto:me@x.org");
    QTest::newRow("bare URL: trailing period") << QByteArray("http://x.com/a.") << list("1:1 http://x.com/a");
    QTest::newRow("bare URL: trailing punctuation") << QByteArray("http://x.com/a?, http://x.com/b!") << list("1:1 http://x.com/a;1:18 http://x.com/b");
    QTest::newRow("bare URL: closing parenthesis not its own") << QByteArray("(see http://x.com/a)") << list("1:6 http://x.com/a");
    QTest::newRow("bare URL: balanced parentheses kept") << QByteArray("http://x.com/a_(b)") << list("1:1 http://x.com/a_(b)");
    QTest::newRow("bare URL: entity-like end dropped") << QByteArray("http://x.com/a&hl;") << list("1:1 http://x.com/a");
    QTest::newRow("bare URL: after an escaped bracket") << QByteArray("\\[t](http://x.com)") << list("1:6 http://x.com");
    QTest::newRow("bare URL after the same in code") << QByteArray("`http://x.com` http://x.com") << list("1:16 http://x.com");
    QTest::newRow("bare ftp, as cmark-gfm links it") << QByteArray("ftp://x.com/f") << list("1:1 ftp://x.com/f");
    QTest::newRow("no bare scheme-less host") << QByteArray("x.com/a") << list("");

    // Not links.
    QTest::newRow("code span") << QByteArray("`[t](http://x.com) http://y.com`") << list("");
    QTest::newRow("fenced code") << QByteArray("```\n[t](u) http://x.com\n```") << list("");
    QTest::newRow("tilde fence") << QByteArray("~~~md\n<http://x.com>\n~~~") << list("");
    QTest::newRow("indented code") << QByteArray("text\n\n    [t](u) http://x.com") << list("");
    QTest::newRow("HTML comment block") << QByteArray("<!-- [t](u) http://x.com -->") << list("");
    QTest::newRow("HTML comment inline") << QByteArray("a <!-- http://x.com --> b") << list("");
    QTest::newRow("unused reference definition") << QByteArray("[r]: http://x.com") << list("");
    QTest::newRow("undefined reference") << QByteArray("[t][nowhere]") << list("");
    QTest::newRow("empty destination") << QByteArray("[t]()") << list("");
    QTest::newRow("link inside link text: the inner one") << QByteArray("[a [b](u1)](u2)") << list("1:8 u1");
    QTest::newRow("task list box is no reference") << QByteArray("- [x] done\n\n[x]: http://x.com") << list("");
}

void TestMarkdownReading::findsLinks()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, links);
    QCOMPARE(found(document), links);
}

void TestMarkdownReading::placesLinks_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("second line") << QByteArray("a\n[t](u)") << list("2:5 u");
    QTest::newRow("destination on the next line") << QByteArray("[t](\nhttp://x.com)") << list("2:1 http://x.com");
    QTest::newRow("CRLF endings") << QByteArray("a\r\nb\r\n[t](u)") << list("3:5 u");
    QTest::newRow("CR endings") << QByteArray("a\rb\r[t](u)") << list("3:5 u");
    QTest::newRow("columns count characters") << QByteArray("äöü € [t](u) 😀 http://x.com") << list("1:11 u;1:16 http://x.com");
    QTest::newRow("a tab is one column") << QByteArray("a\t[t](u)") << list("1:7 u");
    QTest::newRow("byte order mark not counted") << QByteArray("\xEF\xBB\xBF[t](u)") << list("1:5 u");
    QTest::newRow("block quote") << QByteArray("> a\n> b [t](u)") << list("2:9 u");
    QTest::newRow("lazy continuation line") << QByteArray("> a\nb [t](u)") << list("2:7 u");
    QTest::newRow("list item continuation") << QByteArray("- a\n  b [t](u)") << list("2:9 u");
    QTest::newRow("nested list in quote") << QByteArray("> 1. a\n>    - [t](u)") << list("2:12 u");
    QTest::newRow("paragraph continuation indented") << QByteArray("a\n   [t](u)") << list("2:8 u");
    QTest::newRow("reference link over two lines: at its bracket") << QByteArray("- [a\n  b][r]\n\n[r]: u") << list("1:3 u");
    QTest::newRow("reference link over two lines, code first") << QByteArray("x [`a`\nb][r]\n\n[r]: u") << list("1:3 u");
    QTest::newRow("same URL twice on a line") << QByteArray("[a](u) [b](u)") << list("1:5 u;1:12 u");
    QTest::newRow("destination with an entity: at its bracket") << QByteArray("x [t](/a?b=1&amp;c=2)") << list("1:3 /a?b=1&c=2");
    QTest::newRow("destination with an escape: at its bracket") << QByteArray("x [t](/a\\_b)") << list("1:3 /a_b");
}

void TestMarkdownReading::placesLinks()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, links);
    QCOMPARE(found(document), links);
}

void TestMarkdownReading::makesHeadingAnchors_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("anchors");

    QTest::newRow("ATX") << QByteArray("# Getting Started\n\n## Install it! ##") << list("getting-started;install-it");
    QTest::newRow("setext") << QByteArray("Overview\n========\n\nDetails\n-------") << list("overview;details");
    QTest::newRow("repeated") << QByteArray("# Usage\n# Usage\n## Usage") << list("usage;usage-1;usage-2");
    QTest::newRow("repeat of a numbered one") << QByteArray("# Foo\n# Foo-1\n# Foo") << list("foo;foo-1;foo-2");
    QTest::newRow("markup gone") << QByteArray("# The `x.y` *API* [docs](u)") << list("the-xy-api-docs");
    QTest::newRow("image contributes nothing") << QByteArray("# ![logo](l.png) Name") << list("-name");
    QTest::newRow("entity decoded, then dropped") << QByteArray("# Q &amp; A") << list("q--a");
    QTest::newRow("in a quote and a list") << QByteArray("> # Quoted\n\n- # Listed") << list("quoted;listed");
    QTest::newRow("not in code") << QByteArray("```\n# Not a heading\n```\n\n    # Nor this") << list("");
    QTest::newRow("non-ASCII letters kept") << QByteArray("# Über Äpfel") << list("über-äpfel");
}

void TestMarkdownReading::makesHeadingAnchors()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, anchors);
    QStringList made;
    for (const std::string &anchor : readMarkdownLinks(document.toStdString()).anchors)
        made << QString::fromStdString(anchor);
    QCOMPARE(made, anchors);
}

void TestMarkdownReading::handsOverRawHtml()
{
    const MarkdownReading reading = readMarkdown("Text <a href=\"x.html\">x</a>\n"
                                                 "\n"
                                                 "<div>\n"
                                                 "<img src=\"i.png\">\n"
                                                 "</div>\n"
                                                 "\n"
                                                 "`<b>code</b>`\n");
    QCOMPARE(reading.html.size(), std::size_t(3));
    QCOMPARE(reading.html[0].html, std::string("<a href=\"x.html\">"));
    QCOMPARE(reading.html[0].lines.size(), std::size_t(1));
    QCOMPARE(reading.html[0].lines[0].line, 1);
    QCOMPARE(reading.html[0].lines[0].column, 6);
    QCOMPARE(reading.html[1].html, std::string("</a>"));
    QCOMPARE(reading.html[1].lines[0].column, 24);
    QCOMPARE(reading.html[2].html, std::string("<div>\n<img src=\"i.png\">\n</div>\n"));
    QCOMPARE(reading.html[2].lines.size(), std::size_t(3));
    QCOMPARE(reading.html[2].lines[0].line, 3);
    QCOMPARE(reading.html[2].lines[0].column, 1);
    QCOMPARE(reading.html[2].lines[2].line, 5);
    QVERIFY(reading.document.links.empty());
}

void TestMarkdownReading::readsLongDocumentsInPart()
{
    std::string text = "[first](a)\n";
    const std::string filler = "Some words that are not links at all, line after line.\n";
    while (text.size() <= maxMarkdownBytes)
        text += filler;
    text += "[last](b)\n";

    const MarkdownReading reading = readMarkdown(text);
    QVERIFY(reading.truncated);
    QCOMPARE(reading.document.links.size(), std::size_t(1));
    QCOMPARE(reading.document.links[0].url, std::string("a"));
    QVERIFY(!readMarkdown("[t](u)").truncated);

    // One line past the limit: cut before the character the limit falls in.
    std::string line = "[t](u) ";
    while (line.size() < maxMarkdownBytes - 1)
        line += "x";
    line += "€ http://x.com";
    const MarkdownReading cut = readMarkdown(line);
    QVERIFY(cut.truncated);
    QCOMPARE(cut.document.links.size(), std::size_t(1));
}

QTEST_APPLESS_MAIN(TestMarkdownReading)
#include "tst_markdownreading.moc"
