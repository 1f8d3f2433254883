// What readHtmlLinks takes for a link and what not, and where it says each
// link is: small pages, each row one behaviour.

#include "html/htmllinks.h"

#include <QTest>

class TestHtmlLinks : public QObject
{
    Q_OBJECT

private slots:
    void links_data();
    void links();
    void foreignContent_data();
    void foreignContent();
    void baseAndAnchors_data();
    void baseAndAnchors();
    void ignoredLinks_data();
    void ignoredLinks();
};

namespace {

// "url @line:column" for each link, in order.
QStringList describe(const DocumentLinks &found)
{
    QStringList out;
    for (const FoundLink &link : found.links)
        out.append(QStringLiteral("%1 @%2:%3").arg(QString::fromStdString(link.url)).arg(link.line).arg(link.column));
    return out;
}

DocumentLinks read(const QByteArray &page)
{
    return readHtmlLinks(std::string_view(page.constData(), std::size_t(page.size())));
}

// Each link's URL, and why the page asks not to check it where it does.
QStringList ignoring(const DocumentLinks &found)
{
    QStringList out;
    for (const FoundLink &link : found.links) {
        QString text = QString::fromStdString(link.url);
        if (link.ignoredBy != IgnoredBy::None)
            text += QStringLiteral(" ") + QLatin1StringView(ignoredReason(link.ignoredBy));
        out.append(text);
    }
    return out;
}

} // namespace

void TestHtmlLinks::links_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("links");

    using L = QStringList;
    // Every kind of link, each where its URL starts.
    QTest::newRow("a href, three quotings")
        << QByteArray("<a href=\"d.html\">D</a><a href='s.html'>S</a><a href=u.html>U</a>")
        << L{"d.html @1:10", "s.html @1:32", "u.html @1:53"};
    QTest::newRow("area, link, script, iframe, frame, embed, object")
        << QByteArray("<area href=a><link rel=stylesheet href=l.css><script src=s.js></script>\n"
                      "<iframe src=i.html></iframe><frame src=f.html><embed src=e.swf><object data=o.svg></object>")
        << L{"a @1:12", "l.css @1:40", "s.js @1:58", "i.html @2:13", "f.html @2:40", "e.swf @2:58", "o.svg @2:77"};
    QTest::newRow("img src and srcset, in attribute order")
        << QByteArray("<img srcset=\"a.png 1x, b.png 2x\" src=c.png>")
        << L{"a.png @1:14", "b.png @1:24", "c.png @1:38"};
    QTest::newRow("picture sources")
        << QByteArray("<picture><source srcset=\"w.webp 640w,x.webp 1280w\" src=s.png><img src=i.png></picture>")
        << L{"w.webp @1:26", "x.webp @1:38", "s.png @1:56", "i.png @1:71"};
    QTest::newRow("video src and poster, audio, track")
        << QByteArray("<video src=v.mp4 poster=p.jpg><track src=t.vtt></video><audio src=a.ogg></audio>")
        << L{"v.mp4 @1:12", "p.jpg @1:25", "t.vtt @1:42", "a.ogg @1:67"};
    QTest::newRow("meta refresh")
        << QByteArray("<meta http-equiv=\"Refresh\" content=\"0; URL='next.html'\">")
        << L{"next.html @1:45"};
    QTest::newRow("meta refresh without url=") << QByteArray("<meta http-equiv=refresh content=\"5;n.html\">")
                                               << L{"n.html @1:37"};
    QTest::newRow("meta refresh that only reloads") << QByteArray("<meta http-equiv=refresh content=30>") << L{};
    QTest::newRow("meta content of another kind")
        << QByteArray("<meta name=description content=\"0; url=x\">") << L{};
    QTest::newRow("url() in a style attribute")
        << QByteArray("<div style=\"background: url('bg.png') no-repeat\">") << L{"bg.png @1:30"};
    QTest::newRow("url() and @import in a style element")
        << QByteArray("<style>\n@import \"base.css\";\nbody { background: url(b.png) }\n/* url(no.png) */\n</style>")
        << L{"base.css @2:10", "b.png @3:24"};
    QTest::newRow("an image button") << QByteArray("<input type=IMAGE src=go.png><input type=text src=no>")
                                     << L{"go.png @1:23"};
    QTest::newRow("svg links, images and uses")
        << QByteArray("<svg><a xlink:href=\"old.html\"><image href=i.svg /></a><use href=\"s.svg#icon\"/></svg>")
        << L{"old.html @1:21", "i.svg @1:43", "s.svg#icon @1:66"};
    QTest::newRow("image outside svg is an img") << QByteArray("<image src=pic.png>") << L{"pic.png @1:12"};
    QTest::newRow("noscript holds links") << QByteArray("<noscript><img src=\"pixel.gif\"></noscript>")
                                          << L{"pixel.gif @1:21"};

    // Not links.
    QTest::newRow("inside a comment") << QByteArray("<!-- <a href=\"c.html\"> --><a href=x>") << L{"x @1:35"};
    QTest::newRow("inside a script's text")
        << QByteArray("<script>document.write('<a href=\"js.html\">');</script><a href=y>") << L{"y @1:63"};
    QTest::newRow("script text hidden in an HTML comment")
        << QByteArray("<script><!-- <script> <a href=no> </script> --></script><a href=y>") << L{"y @1:65"};
    QTest::newRow("a link that only warms up a connection")
        << QByteArray("<link rel=preconnect href=https://cdn.example><link rel=\"dns-prefetch PRECONNECT\" href=//x>"
                      "<link rel=\"preconnect stylesheet\" href=s.css>")
        << L{"s.css @1:131"};
    QTest::newRow("a form's action") << QByteArray("<form action=\"/send\"><input type=submit></form>") << L{};
    QTest::newRow("title, textarea and xmp hold text")
        << QByteArray("<title><a href=t></title><textarea><img src=u></textarea><xmp><a href=v></xmp>") << L{};
    QTest::newRow("an href on an element that links nowhere") << QByteArray("<div href=x><span src=y>") << L{};
    QTest::newRow("empty and blank values") << QByteArray("<a href=\"\"><a href=\"  \"><img src>") << L{};
    QTest::newRow("a start tag cut off at the end") << QByteArray("<a href=x.html") << L{};
    // Outside svg and math, "<![CDATA[" opens a comment that the first '>' ends.
    QTest::newRow("CDATA outside svg is a comment") << QByteArray("<![CDATA[<a href=c>]]><a href=d>")
                                                    << L{"d @1:31"};
    QTest::newRow("style inside svg holds markup, after it raw text again")
        << QByteArray("<svg><style><a href=s></style></svg><style><a href=no></style>") << L{"s @1:21"};
    QTest::newRow("links in page order around a stylesheet inside svg")
        << QByteArray("<svg><style>b{background:url(u.png)}<a href=x></style></svg>") << L{"u.png @1:30", "x @1:45"};
    QTest::newRow("an HTML element ends an unclosed svg")
        << QByteArray("<svg><p><script><a href=no></script>") << L{};
    QTest::newRow("CDATA inside svg is text")
        << QByteArray("<svg><![CDATA[<a href=c>]]></svg><a href=d>") << L{"d @1:42"};

    // Values as a browser reads them.
    QTest::newRow("references decoded, position of the written value")
        << QByteArray("<a href=\"?a=1&amp;b=2\">") << L{"?a=1&b=2 @1:10"};
    QTest::newRow("no-semicolon reference before = stays as written")
        << QByteArray("<a href=\"?x=1&copy=2&lt\">") << L{"?x=1&copy=2< @1:10"};
    QTest::newRow("blanks around the URL dropped") << QByteArray("<a href=\"\n  x.html  \">")
                                                   << L{"x.html @2:3"};
    QTest::newRow("reference before a srcset URL")
        << QByteArray("<img srcset=\"a&#46;png 1x, &#98;.png 2x\">") << L{"a.png @1:14", "b.png @1:28"};
    QTest::newRow("quotes written as references in a style attribute")
        << QByteArray("<p style=\"background:url(&quot;x.png&quot;)\">") << L{"x.png @1:32"};
    QTest::newRow("first of duplicate attributes") << QByteArray("<a href=one href=two>") << L{"one @1:9"};
    QTest::newRow("capitals in names") << QByteArray("<IMG SRC=\"Up.PNG\">") << L{"Up.PNG @1:11"};

    // Positions: lines end at LF, CR LF and lone CR; columns count characters.
    QTest::newRow("CR LF and lone CR end lines")
        << QByteArray("<p>\r\n<a href=a>\r<a href=b>\n\r<a href=c>") << L{"a @2:9", "b @3:9", "c @5:9"};
    QTest::newRow("columns count UTF-8 characters")
        << QByteArray("<p>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</p><a href=x>") << L{"x @1:19"};
    QTest::newRow("a tab is one column") << QByteArray("\t<a href=x>") << L{"x @1:10"};
}

void TestHtmlLinks::links()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, links);
    QCOMPARE(describe(read(page)), links);
}

// Inside svg and math, elements are HTML again where a browser's tree
// builder makes them so (foreignObject, desc, title; mi and the other MathML
// text elements; annotation-xml for HTML), and there style, script, title
// and textarea hold no tags; elsewhere in svg they hold markup. Links of
// svg elements are the ones a browser follows or loads.
void TestHtmlLinks::foreignContent_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("links");
    using L = QStringList;

    QTest::newRow("HTML inside foreignObject, svg after it")
        << QByteArray("<svg><foreignObject><a href=in.html>x</a><img src=i.png><style>p{background:url(b.png)}"
                      "</style><script><a href=no></script></foreignObject><style><a href=s></style></svg>")
        << L{"in.html @1:29", "i.png @1:51", "b.png @1:81", "s @1:155"};
    QTest::newRow("an HTML element left open keeps foreignObject open")
        << QByteArray("<svg><foreignObject><div></foreignObject><script><a href=no></script></svg>") << L{};
    QTest::newRow("svg inside foreignObject is svg, and after it HTML again")
        << QByteArray("<svg><foreignObject><svg><script><a href=inner></script></svg><title><a href=no></title>"
                      "</foreignObject></svg>")
        << L{"inner @1:42"};
    QTest::newRow("desc and title hold HTML")
        << QByteArray("<svg><desc><textarea><a href=no></textarea></desc><title><a href=t></title></svg>")
        << L{"t @1:66"};
    QTest::newRow("MathML text elements hold HTML, mglyph in them not")
        << QByteArray("<math><mi><style><img src=no></style></mi><mi><mglyph><style><img src=m.png></style></mi>"
                      "</math>")
        << L{"m.png @1:71"};
    QTest::newRow("annotation-xml holds HTML only when its encoding says so")
        << QByteArray("<math><annotation-xml encoding=\"Text/HTML\"><script><img src=no></script></annotation-xml>"
                      "<annotation-xml><script><img src=m.png></script></annotation-xml></math>")
        << L{"m.png @1:123"};
    QTest::newRow("svg inside annotation-xml")
        << QByteArray("<math><annotation-xml><svg><script><a href=s></script></svg></annotation-xml></math>")
        << L{"s @1:44"};
    QTest::newRow("CDATA is text in foreignObject itself, a comment in its HTML")
        << QByteArray("<svg><foreignObject><![CDATA[<a href=c>]]><div><![CDATA[<a href=d>]]><a href=e></div>"
                      "</foreignObject></svg>")
        << L{"e @1:78"};
    QTest::newRow("what svg elements load or follow")
        << QByteArray("<svg><image href=i.svg xlink:href=old.svg /><use xlink:href=u.svg#x /><script href=s.js>"
                      "</script><feImage href=f.png /><video src=v.mp4 /><iframe src=f.html /></svg>")
        << L{"i.svg @1:18", "u.svg#x @1:61", "s.js @1:84", "f.png @1:112"};
    QTest::newRow("HTML's link attributes do nothing in svg")
        << QByteArray("<svg><base href=b /><link href=l.css /><img2 src=x /><a xlink:href=old href=new /></svg>")
        << L{"new @1:77"};
    QTest::newRow("svg's link attributes do nothing in HTML")
        << QByteArray("<image href=x><use href=y><a xlink:href=z><script href=s.js></script>") << L{};
    QTest::newRow("a self-closing svg holds nothing")
        << QByteArray("<svg/><script><a href=no></script>") << L{};
    QTest::newRow("an HTML element that cannot be foreign ends the svg")
        << QByteArray("<svg><g><p><script><a href=no></script>") << L{};
    QTest::newRow("end tag p ends the svg") << QByteArray("<svg><g></p><style><a href=no></style>") << L{};
}

void TestHtmlLinks::foreignContent()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, links);
    QCOMPARE(describe(read(page)), links);
}

void TestHtmlLinks::baseAndAnchors_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("anchors");

    QTest::newRow("none") << QByteArray("<p>text</p>") << QString() << QStringList{};
    QTest::newRow("first base with an href wins")
        << QByteArray("<base target=_top><base href=\"https://example.com/a/\"><base href=/b/>")
        << QStringLiteral("https://example.com/a/") << QStringList{};
    QTest::newRow("every id and every a name, in order")
        << QByteArray("<h1 id=top>T</h1><a name=\"old\">o</a><div ID='Caps'><span name=not-a>")
        << QString() << QStringList{"top", "old", "Caps"};
    QTest::newRow("references in anchors decoded") << QByteArray("<p id=\"a&amp;b\">") << QString()
                                                   << QStringList{"a&b"};
    QTest::newRow("svg ids, but no svg a name")
        << QByteArray("<svg><g id=g1><a name=n /></g><foreignObject><a name=h></a></foreignObject></svg>")
        << QString() << QStringList{"g1", "h"};
    QTest::newRow("anchors in comments do not count") << QByteArray("<!-- <p id=x> --><p id=y>") << QString()
                                                      << QStringList{"y"};
}

void TestHtmlLinks::baseAndAnchors()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, base);
    QFETCH(QStringList, anchors);
    const DocumentLinks found = read(page);
    QCOMPARE(QString::fromStdString(found.base), base);
    QStringList names;
    for (const std::string &anchor : found.anchors)
        names.append(QString::fromStdString(anchor));
    QCOMPARE(names, anchors);
}

void TestHtmlLinks::ignoredLinks_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("links");
    using L = QStringList;
    const QString off = " ignored by korvel-check-disable";
    const QString next = " ignored by korvel-check-disable-next-line";
    const QString attribute = " ignored by data-korvel-ignore";

    QTest::newRow("between disable and enable")
        << QByteArray("<a href=a><!-- korvel-check-disable --><a href=b>\n<img src=c>"
                      "<!-- korvel-check-enable --><a href=d>")
        << L{"a", "b" + off, "c" + off, "d"};
    QTest::newRow("disable runs to the end") << QByteArray("<!--korvel-check-disable--><a href=a>\n<a href=b>")
                                             << L{"a" + off, "b" + off};
    QTest::newRow("enable alone does nothing") << QByteArray("<!-- korvel-check-enable --><a href=a>") << L{"a"};
    QTest::newRow("a second disable changes nothing")
        << QByteArray("<!-- korvel-check-disable --><!-- korvel-check-disable --><a href=a>"
                      "<!-- korvel-check-enable --><a href=b>")
        << L{"a" + off, "b"};
    QTest::newRow("blanks around the word, a line break too")
        << QByteArray("<!--\n  korvel-check-disable\t\n--><a href=a>") << L{"a" + off};
    QTest::newRow("other words are a comment") << QByteArray("<!-- korvel-check-disable a -->"
                                                              "<!-- KORVEL-CHECK-DISABLE --><a href=a>")
                                               << L{"a"};
    QTest::newRow("next line only")
        << QByteArray("<a href=a><!-- korvel-check-disable-next-line --><a href=b>\n<a href=c> <img src=d>\n<a href=e>")
        << L{"a", "b", "c" + next, "d" + next, "e"};
    QTest::newRow("next line after CR LF") << QByteArray("<!-- korvel-check-disable-next-line -->\r\n<a href=a>\r\n<a href=b>")
                                           << L{"a" + next, "b"};
    QTest::newRow("next line after a comment over lines")
        << QByteArray("<!-- korvel-check-disable-next-line\n--> <a href=a>\n<a href=b>\n<a href=c>")
        << L{"a", "b" + next, "c"};
    QTest::newRow("no next line") << QByteArray("<a href=a><!-- korvel-check-disable-next-line -->") << L{"a"};

    QTest::newRow("an element's own links and all inside it")
        << QByteArray("<div data-korvel-ignore style=\"background:url(s.png)\"><p><a href=a>a</a>"
                      "<img srcset=\"b.png 1x, c.png 2x\"></p></div><a href=d>")
        << L{"s.png" + attribute, "a" + attribute, "b.png" + attribute, "c.png" + attribute, "d"};
    QTest::newRow("with a value") << QByteArray("<a data-korvel-ignore=\"yes\" href=a>a</a><a href=b>")
                                  << L{"a" + attribute, "b"};
    QTest::newRow("nested elements of its name")
        << QByteArray("<div data-korvel-ignore><div><a href=a></div><a href=b></div><a href=c>")
        << L{"a" + attribute, "b" + attribute, "c"};
    QTest::newRow("an ignored element inside an ignored one")
        << QByteArray("<div data-korvel-ignore><span data-korvel-ignore></span><a href=a></div><a href=b>")
        << L{"a" + attribute, "b"};
    QTest::newRow("a void element holds nothing")
        << QByteArray("<img data-korvel-ignore src=a><a href=b><link data-korvel-ignore href=c.css>")
        << L{"a" + attribute, "b", "c.css" + attribute};
    QTest::newRow("/> does not close an HTML element")
        << QByteArray("<div data-korvel-ignore/><a href=a></div><a href=b>") << L{"a" + attribute, "b"};
    QTest::newRow("/> closes an svg element")
        << QByteArray("<svg><a data-korvel-ignore href=a /><a href=b /></svg>") << L{"a" + attribute, "b"};
    QTest::newRow("an end tag of a void element closes nothing")
        << QByteArray("<p data-korvel-ignore></br></img><a href=a></p><a href=b>") << L{"a" + attribute, "b"};
    QTest::newRow("an unclosed paragraph ends at a block")
        << QByteArray("<p data-korvel-ignore><a href=a>a</a><em><a href=b></em><div><a href=c>")
        << L{"a" + attribute, "b" + attribute, "c"};
    QTest::newRow("an unclosed list item ends at the next")
        << QByteArray("<ul><li data-korvel-ignore><a href=a>a</a><li><a href=b>b</a></ul>")
        << L{"a" + attribute, "b"};
    QTest::newRow("an unclosed table row ends at the next")
        << QByteArray("<table><tr data-korvel-ignore><td><a href=a>a<td><img src=b><tr><td><a href=c></table>")
        << L{"a" + attribute, "b" + attribute, "c"};
    QTest::newRow("an unclosed element ends with the one around it")
        << QByteArray("<div><span data-korvel-ignore><a href=a></div><a href=b>") << L{"a" + attribute, "b"};
    QTest::newRow("an unclosed element runs to the end")
        << QByteArray("<section data-korvel-ignore><a href=a>\n<a href=b>") << L{"a" + attribute, "b" + attribute};
    QTest::newRow("a stylesheet inside")
        << QByteArray("<style data-korvel-ignore>a{background:url(x.png)}</style><style>b{background:url(y.png)}</style>")
        << L{"x.png" + attribute, "y.png"};
    QTest::newRow("an element inside a disabled part: the first to start says why")
        << QByteArray("<!-- korvel-check-disable --><div data-korvel-ignore><a href=a></div><a href=b>"
                      "<!-- korvel-check-enable --><a href=c>")
        << L{"a" + off, "b" + off, "c"};
    QTest::newRow("a comment's words inside an attribute are no comment")
        << QByteArray("<a title=\"<!-- korvel-check-disable -->\" href=a>") << L{"a"};
    QTest::newRow("in a script's text they are no comment")
        << QByteArray("<script>'<!-- korvel-check-disable -->'</script><a href=a>") << L{"a"};
    QTest::newRow("deeper than followed")
        << QByteArray(QByteArray("<div data-korvel-ignore>") + QByteArray("<span>").repeated(3000) + "<a href=a>"
                      + QByteArray("</span>").repeated(3000) + "<a href=b></div><a href=c>")
        << L{"a" + attribute, "b" + attribute, "c"};
}

// What a page asks not to check is marked with why, and nothing else is.
void TestHtmlLinks::ignoredLinks()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, links);
    QCOMPARE(ignoring(read(page)), links);
}

QTEST_APPLESS_MAIN(TestHtmlLinks)
#include "tst_htmllinks.moc"
