#include "markdown/markdowndocument.h"

#include <QTest>

// The links of the raw HTML in a Markdown document, placed where they are
// written in it, beside the Markdown's own: each as "LINE:COLUMN URL", in
// document order.
class TestMarkdownDocument : public QObject
{
    Q_OBJECT

private slots:
    void findsHtmlLinks_data();
    void findsHtmlLinks();
    void takesHtmlAnchorsNotItsBase();
    void ignoredLinks_data();
    void ignoredLinks();
};

void TestMarkdownDocument::findsHtmlLinks_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("links");
    using L = QStringList;

    QTest::newRow("HTML block") << QByteArray("# T\n\n<div>\n<a href=\"z.html\">z</a>\n</div>\n") << L{"4:10 z.html"};
    QTest::newRow("inline tag; its end tag is a node of its own")
        << QByteArray("See <a href=\"a.html\">the *docs*</a>.") << L{"1:14 a.html"};
    QTest::newRow("Markdown and inline HTML in order")
        << QByteArray("[md](m.html) <a href=\"h.html\">h</a> <img src=i.png>")
        << L{"1:6 m.html", "1:23 h.html", "1:46 i.png"};
    QTest::newRow("inline tag over lines") << QByteArray("Text <img\nsrc=\"y.png\"> after [l](l.html)")
                                           << L{"2:6 y.png", "2:24 l.html"};
    QTest::newRow("inline tag over lines in a quote")
        << QByteArray("> Text <a\n> href=\"q.html\">q</a>") << L{"2:9 q.html"};
    QTest::newRow("inline tag over three lines in a list item")
        << QByteArray("- item <a\n  class=x\n     href=\"li.html\">l</a>") << L{"3:12 li.html"};
    QTest::newRow("HTML block in a quote") << QByteArray("> <div>\n> <a href=\"q.html\">q</a>\n> </div>\n")
                                           << L{"2:12 q.html"};
    QTest::newRow("HTML block in a list item") << QByteArray("- <div>\n  <a href=\"li.html\">l</a>\n  </div>\n")
                                               << L{"2:12 li.html"};
    QTest::newRow("HTML block in a quote in a list item")
        << QByteArray("1. > <p>\n   > <img src=\"n.png\">\n   > </p>\n") << L{"2:16 n.png"};
    // cmark hands a tab that a container splits over as spaces.
    QTest::newRow("block line after a tab in a list item") << QByteArray("-\t<div>\n\t<a href=\"t.html\">\n")
                                                           << L{"2:11 t.html"};
    QTest::newRow("block line whose tab the list item splits")
        << QByteArray("- <div>\n\t<a href=x>\n") << L{"2:10 x"};
    QTest::newRow("block line with tabs in a quote") << QByteArray("> <div>\n>\t\t\t<a href=x>\n")
                                                     << L{"2:13 x"};
    QTest::newRow("attribute over lines in a block")
        << QByteArray("<div\nclass=x>\n<img\n  src=\"m.png\">\n</div>\n") << L{"4:8 m.png"};
    QTest::newRow("block with CRLF") << QByteArray("<div>\r\n<a href=\"r.html\">\r\n</div>\r\n")
                                     << L{"2:10 r.html"};
    QTest::newRow("inline HTML in table cells")
        << QByteArray("| a | b |\n|---|---|\n| `x` <a href=c.html> | y <img src=i.png> |\n")
        << L{"3:15 c.html", "3:36 i.png"};
    QTest::newRow("columns in characters") << QByteArray("é <a href=\"u.html\">") << L{"1:12 u.html"};
    QTest::newRow("several links in one block")
        << QByteArray("<p>\n<a href=a>a</a> <link href=s.css>\n</p>\n") << L{"2:9 a", "2:28 s.css"};
    QTest::newRow("code span is no HTML") << QByteArray("`<a href=\"code.html\">`") << L{};
    QTest::newRow("fenced code is no HTML") << QByteArray("```\n<a href=\"fence.html\">\n```\n") << L{};
    QTest::newRow("indented code is no HTML") << QByteArray("Text\n\n    <a href=\"ind.html\">\n") << L{};
    QTest::newRow("fenced code in a list item is no HTML")
        << QByteArray("- ~~~\n  <img src=f.png>\n  ~~~\n") << L{};
    QTest::newRow("comment") << QByteArray("<!-- <a href=\"c.html\"> -->\n\nx <!-- <img src=i> -->") << L{};
    QTest::newRow("script text") << QByteArray("<script>\nlet a = '<a href=s.html>';\n</script>\n") << L{};
}

void TestMarkdownDocument::findsHtmlLinks()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, links);
    QStringList found;
    for (const FoundLink &link : readMarkdownDocument(document.toStdString()).links)
        found << QStringLiteral("%1:%2 %3").arg(link.line).arg(link.column).arg(QString::fromStdString(link.url));
    QCOMPARE(found, links);
}

void TestMarkdownDocument::takesHtmlAnchorsNotItsBase()
{
    const DocumentLinks links = readMarkdownDocument("# Title\n\n<base href=\"https://elsewhere.example/\">\n\n"
                                                     "<a name=\"old\"></a><span id=\"new\"></span>\n");
    QCOMPARE(links.anchors, (std::vector<std::string>{"title", "old", "new"}));
    QVERIFY(links.base.empty());
}

void TestMarkdownDocument::ignoredLinks_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("links"); // "LINE URL", and why where it is ignored
    using L = QStringList;
    const QString off = " ignored by korvel-check-disable";
    const QString next = " ignored by korvel-check-disable-next-line";
    const QString attribute = " ignored by data-korvel-ignore";

    QTest::newRow("disable and enable as HTML blocks")
        << QByteArray("[a](a.md)\n\n<!-- korvel-check-disable -->\n[b](b.md) <https://c.test/>\n\n"
                      "<!-- korvel-check-enable -->\n\n[d](d.md)\n")
        << L{"1 a.md", "4 b.md" + off, "4 https://c.test/" + off, "8 d.md"};
    QTest::newRow("disable inline, to the end")
        << QByteArray("[a](a.md) <!-- korvel-check-disable --> [b](b.md)\n\n- [c](c.md)\n")
        << L{"1 a.md", "1 b.md" + off, "3 c.md" + off};
    QTest::newRow("next line, after a block")
        << QByteArray("<!-- korvel-check-disable-next-line -->\n[a](a.md) <a href=\"b.md\">b</a>\n[c](c.md)\n")
        << L{"2 a.md" + next, "2 b.md" + next, "3 c.md"};
    QTest::newRow("next line, inline at a line's end")
        << QByteArray("See [a](a.md) <!-- korvel-check-disable-next-line -->\n[b](b.md)\n[c](c.md)\n")
        << L{"1 a.md", "2 b.md" + next, "3 c.md"};
    QTest::newRow("next line: a table's row")
        << QByteArray("| a | b |\n|---|---|\n| [x](x.md) | <!-- korvel-check-disable-next-line --> |\n"
                      "| [y](y.md) | [z](z.md) |\n| [w](w.md) | |\n")
        << L{"3 x.md", "4 y.md" + next, "4 z.md" + next, "5 w.md"};
    QTest::newRow("an element over Markdown blocks")
        << QByteArray("<div data-korvel-ignore>\n\n[a](a.md) <img src=\"b.png\">\n\n* [c](c.md)\n\n</div>\n\n"
                      "[d](d.md)\n")
        << L{"3 a.md" + attribute, "3 b.png" + attribute, "5 c.md" + attribute, "9 d.md"};
    QTest::newRow("an inline element") << QByteArray("<span data-korvel-ignore>[a](a.md)</span> [b](b.md)\n")
                                       << L{"1 a.md" + attribute, "1 b.md"};
    QTest::newRow("nested elements of its name")
        << QByteArray("<div data-korvel-ignore>\n<div>\n\n[a](a.md)\n\n</div>\n\n[b](b.md)\n\n</div>\n\n[c](c.md)\n")
        << L{"4 a.md" + attribute, "8 b.md" + attribute, "12 c.md"};
    QTest::newRow("an unclosed element runs to the end")
        << QByteArray("[a](a.md)\n\n<section data-korvel-ignore>\n\n[b](b.md)\n") << L{"1 a.md", "5 b.md" + attribute};
    QTest::newRow("an unclosed element ends with the one around it")
        << QByteArray("<div>\n<p data-korvel-ignore>\n\n[a](a.md)\n\n</div>\n\n[b](b.md)\n")
        << L{"4 a.md" + attribute, "8 b.md"};
    QTest::newRow("a void element holds nothing")
        << QByteArray("<img data-korvel-ignore src=\"a.png\"> [b](b.md)\n") << L{"1 a.png" + attribute, "1 b.md"};
    QTest::newRow("in code it is no comment")
        << QByteArray("`<!-- korvel-check-disable -->` [a](a.md)\n\n```\n<!-- korvel-check-disable -->\n```\n[b](b.md)\n")
        << L{"1 a.md", "6 b.md"};
}

// What a Markdown document asks not to check, in its HTML comments and
// elements, holds for its Markdown links as for its HTML's.
void TestMarkdownDocument::ignoredLinks()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, links);
    QStringList found;
    for (const FoundLink &link : readMarkdownDocument(document.toStdString()).links) {
        QString text = QStringLiteral("%1 %2").arg(link.line).arg(QString::fromStdString(link.url));
        if (link.ignoredBy != IgnoredBy::None)
            text += QStringLiteral(" ") + QLatin1StringView(ignoredReason(link.ignoredBy));
        found << text;
    }
    QCOMPARE(found, links);
}

QTEST_APPLESS_MAIN(TestMarkdownDocument)
#include "tst_markdowndocument.moc"
