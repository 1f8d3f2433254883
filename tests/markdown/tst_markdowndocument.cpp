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

QTEST_APPLESS_MAIN(TestMarkdownDocument)
#include "tst_markdowndocument.moc"
