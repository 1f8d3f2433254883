// The rules that find URLs inside attribute values and stylesheets, and
// the line and column counting, each over a table of texts.

#include "html/cssurls.h"
#include "html/refreshurl.h"
#include "html/srcset.h"
#include "html/textposition.h"

#include <QTest>

class TestHtmlUrlRules : public QObject
{
    Q_OBJECT

private slots:
    void srcset_data();
    void srcset();
    void cssUrls_data();
    void cssUrls();
    void refresh_data();
    void refresh();
    void position_data();
    void position();
};

namespace {

// "piece@offset" for each span of the text.
QStringList describe(std::string_view text, const std::vector<TextSpan> &spans)
{
    QStringList out;
    for (const TextSpan &span : spans) {
        const std::string_view piece = span.in(text);
        out.append(QStringLiteral("%1@%2").arg(QString::fromUtf8(piece.data(), qsizetype(piece.size()))).arg(span.offset));
    }
    return out;
}

std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

void TestHtmlUrlRules::srcset_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("urls");

    QTest::newRow("one URL") << QByteArray("a.png") << QStringList{"a.png@0"};
    QTest::newRow("descriptors") << QByteArray("a.png 1x, b.png 2x") << QStringList{"a.png@0", "b.png@10"};
    QTest::newRow("no space after comma") << QByteArray("a.png 640w,b.png 1280w") << QStringList{"a.png@0", "b.png@11"};
    QTest::newRow("commas end a URL without descriptors") << QByteArray("a.png,, b.png") << QStringList{"a.png@0", "b.png@8"};
    QTest::newRow("commas inside a URL kept") << QByteArray("a.png,,b.png") << QStringList{"a.png,,b.png@0"};
    QTest::newRow("comma inside a URL kept") << QByteArray("img.php?a=1,2 1x") << QStringList{"img.php?a=1,2@0"};
    QTest::newRow("comma in parentheses belongs to the descriptor")
        << QByteArray("a.png (x, y) 1x, b.png") << QStringList{"a.png@0", "b.png@17"};
    QTest::newRow("leading blanks and commas") << QByteArray(" \n, a.png") << QStringList{"a.png@4"};
    QTest::newRow("empty") << QByteArray("  , ,") << QStringList{};
}

void TestHtmlUrlRules::srcset()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, urls);
    QCOMPARE(describe(view(value), splitSrcset(view(value))), urls);
}

void TestHtmlUrlRules::cssUrls_data()
{
    QTest::addColumn<QByteArray>("css");
    QTest::addColumn<QStringList>("urls");

    QTest::newRow("unquoted") << QByteArray("background:url(a.png)") << QStringList{"a.png@15"};
    QTest::newRow("quoted, blanks inside") << QByteArray("url( \"b c.png\" ) url('d.png')")
                                           << QStringList{"b c.png@6", "d.png@22"};
    QTest::newRow("capitals") << QByteArray("URL(e.png)") << QStringList{"e.png@4"};
    QTest::newRow("import string and import url")
        << QByteArray("@import 'a.css'; @import url(b.css);") << QStringList{"a.css@9", "b.css@29"};
    QTest::newRow("comment holds none") << QByteArray("/* url(no) */url(yes)") << QStringList{"yes@17"};
    QTest::newRow("string holds none") << QByteArray("content:\"url(no)\";x:url(yes)") << QStringList{"yes@24"};
    QTest::newRow("another function's name ending in url")
        << QByteArray("x: myurl(no) src(no)") << QStringList{};
    QTest::newRow("empty url()") << QByteArray("url() url('')") << QStringList{};
    QTest::newRow("unclosed at the end") << QByteArray("url(f.png") << QStringList{"f.png@4"};
    QTest::newRow("unclosed comment") << QByteArray("/* url(no)") << QStringList{};
}

void TestHtmlUrlRules::cssUrls()
{
    QFETCH(QByteArray, css);
    QFETCH(QStringList, urls);
    QCOMPARE(describe(view(css), findCssUrls(view(css))), urls);
}

void TestHtmlUrlRules::refresh_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("url"); // "piece@offset", empty for none

    QTest::newRow("url=") << QByteArray("0; url=next.html") << QStringLiteral("next.html@7");
    QTest::newRow("URL = with quotes") << QByteArray("5;URL = 'a b.html' ignored") << QStringLiteral("a b.html@9");
    QTest::newRow("comma and no url=") << QByteArray("3, other.html") << QStringLiteral("other.html@3");
    QTest::newRow("fraction of seconds") << QByteArray("1.5; url=x") << QStringLiteral("x@9");
    QTest::newRow("starts with a dot") << QByteArray(".5 x") << QStringLiteral("x@3");
    QTest::newRow("u not followed by rl is the URL") << QByteArray("0; up.html") << QStringLiteral("up.html@3");
    QTest::newRow("url without = is the URL") << QByteArray("0; url.html") << QStringLiteral("url.html@3");
    QTest::newRow("trailing blanks dropped") << QByteArray("0;url=y  ") << QStringLiteral("y@6");
    QTest::newRow("reload only") << QByteArray(" 30 ") << QString();
    QTest::newRow("no time") << QByteArray("url=x") << QString();
    QTest::newRow("time followed by a letter") << QByteArray("5x; url=y") << QString();
    QTest::newRow("nothing after the separator") << QByteArray("5; ") << QString();
}

void TestHtmlUrlRules::refresh()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, url);
    const std::optional<TextSpan> found = refreshUrl(view(content));
    QCOMPARE(found ? describe(view(content), {*found}).value(0) : QString(), url);
}

void TestHtmlUrlRules::position_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QStringList>("positions");

    using O = QList<int>;
    using P = QStringList;
    QTest::newRow("first line") << QByteArray("abc") << O{0, 2, 3} << P{"1:1", "1:3", "1:4"};
    QTest::newRow("LF, CR LF, lone CR") << QByteArray("a\nb\r\nc\rd") << O{2, 5, 7} << P{"2:1", "3:1", "4:1"};
    QTest::newRow("two line ends") << QByteArray("\r\n\n\r\r\nx") << O{6} << P{"5:1"};
    QTest::newRow("UTF-8 characters count once")
        << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80x") << O{9} << P{"1:4"};
    QTest::newRow("stray high bytes count one each") << QByteArray("\xff\xfe" "x") << O{2} << P{"1:3"};
    QTest::newRow("asked out of order") << QByteArray("a\nbc\nd") << O{5, 3, 6} << P{"3:1", "2:2", "3:2"};
    QTest::newRow("past the end stops at the end") << QByteArray("ab") << O{9} << P{"1:3"};
}

void TestHtmlUrlRules::position()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, offsets);
    QFETCH(QStringList, positions);
    TextPosition position(view(text));
    QStringList found;
    for (int offset : offsets) {
        const TextPosition::LineColumn at = position.at(std::size_t(offset));
        found.append(QStringLiteral("%1:%2").arg(at.line).arg(at.column));
    }
    QCOMPARE(found, positions);
}

QTEST_APPLESS_MAIN(TestHtmlUrlRules)
#include "tst_htmlurlrules.moc"
