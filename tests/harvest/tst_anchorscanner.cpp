#include "anchorlinkscanner.h"
#include "anchorscanner.h"
#include "compactbytelist.h"
#include "pagetext.h"

#include <QTest>

#include <cstring>
#include <memory>

class TestAnchorScanner : public QObject
{
    Q_OBJECT

private slots:
    void scans_data();
    void scans();
    void readsNothingBeyondTheEnd_data();
    void readsNothingBeyondTheEnd();
    void rawBytesInPiecesGiveThePageTextsLinks_data();
    void rawBytesInPiecesGiveThePageTextsLinks();
};

namespace {

// The bytes of `text` stored as 16-bit little-endian characters.
QByteArray utf16(const QByteArray &text)
{
    QByteArray wide;
    for (char c : text) {
        wide.append(c);
        wide.append('\0');
    }
    return wide;
}

} // namespace

void TestAnchorScanner::scans_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArrayList>("links");

    using L = QByteArrayList;
    QTest::newRow("empty page") << QByteArray() << L{};
    QTest::newRow("no anchor") << QByteArray("<p class=\"x\">text</p>") << L{};
    QTest::newRow("one anchor") << QByteArray("<a href=\"x.html\">X</a>") << L{"x.html"};
    QTest::newRow("page order, duplicates kept")
        << QByteArray("<a href=\"a\">1</a>\r\n<a href=\"b\">2</a><a href=\"a\">3</a>") << L{"a", "b", "a"};
    QTest::newRow("capitals") << QByteArray("<A HREF=\"u\">") << L{"u"};
    QTest::newRow("mixed case") << QByteArray("<a HrEf=\"u\">") << L{"u"};
    QTest::newRow("value taken as written")
        << QByteArray("<a href=\"../Rel/P.HTML?a=1&amp;b=2#top\">") << L{"../Rel/P.HTML?a=1&amp;b=2#top"};
    QTest::newRow("8-bit and UTF-8 bytes undecoded") << QByteArray("<a href=\"caf\xe9/\xc3\xa9\">") << L{"caf\xe9/\xc3\xa9"};

    // The pattern is seven fixed characters.
    QTest::newRow("two spaces, later anchor found") << QByteArray("<a  href=\"no\"><a href=\"yes\">") << L{"yes"};
    QTest::newRow("tab") << QByteArray("<a\thref=\"no\"><a href=\"yes\">") << L{"yes"};
    QTest::newRow("line break after tag name") << QByteArray("<a\r\nhref=\"no\"><a href=\"yes\">") << L{"yes"};
    QTest::newRow("other attribute first") << QByteArray("<a class=\"no\" href=\"no\"><a href=\"yes\">") << L{"yes"};
    QTest::newRow("non-ASCII letters do not fold")
        << QByteArray("<\xc1 href=\"no\"><\xe1 href=\"no\"><a \xc8ref=\"no\">") << L{};
    QTest::newRow("blanks and breaks around equals") << QByteArray("<a href = \"u\"><a href\r\n=\r\n\"v\">") << L{"u", "v"};
    QTest::newRow("longer attribute name") << QByteArray("<a hreflang=\"en\" href=\"real\">") << L{"en"};
    QTest::newRow("quote right after the F") << QByteArray("<a href\"v\">") << L{"v"};
    QTest::newRow("doubled less-than") << QByteArray("<<a href=\"u\">") << L{"u"};
    QTest::newRow("quotes before any anchor ignored") << QByteArray("<p title=\"t\">\"q\"<a href=\"u\">") << L{"u"};

    // Awaiting the quote passes over everything, anchors included.
    QTest::newRow("single-quoted target")
        << QByteArray("<a href='s.html'>S</a><img src=\"pic.png\">") << L{"pic.png"};
    QTest::newRow("unquoted target, next anchor collected once")
        << QByteArray("<a href=u.html>U</a><a href=\"next\">N</a>") << L{"next"};
    QTest::newRow("pattern inside the pattern's wait") << QByteArray("<a href<a href=\"u\">") << L{"u"};

    // Collecting takes every byte up to the next double quote.
    QTest::newRow("empty value") << QByteArray("<a href=\"\"><a href=\"x\">") << L{"", "x"};
    QTest::newRow("line break in value") << QByteArray("<a href=\"a\r\nb\">") << L{"a\r\nb"};
    QTest::newRow("less-than, quote and tab in value") << QByteArray("<a href=\"x<a href='y'\tz\">") << L{"x<a href='y'\tz"};
    QTest::newRow("title after target") << QByteArray("<a href=\"u\" title=\"t\">T</a>") << L{"u"};
    QTest::newRow("anchor inside comment") << QByteArray("<!-- <a href=\"c\"> -->") << L{"c"};
    QTest::newRow("anchor inside script")
        << QByteArray("<script>s = '<a href=\"js\">';</script>") << L{"js"};

    // The end of the text ends the scan.
    QTest::newRow("ends inside a value") << QByteArray("<a href=\"one\"> <a href=\"tw") << L{"one"};
    QTest::newRow("ends awaiting the quote") << QByteArray("<a href=\"one\"> <a href=") << L{"one"};
    QTest::newRow("ends inside the pattern") << QByteArray("<a href=\"one\"><a hre") << L{"one"};
    QTest::newRow("ends right after the F") << QByteArray("<a href=\"one\"><a href") << L{"one"};

    // Anchors at every offset of the sixteen positions tested in one step.
    QByteArray shifted;
    QByteArrayList shiftedLinks;
    for (int k = 0; k < 40; ++k) {
        shifted += QByteArray(k, k % 2 ? 'x' : '<') + "<a href=\"" + QByteArray::number(k) + "\">";
        shiftedLinks += QByteArray::number(k);
    }
    QTest::newRow("anchors at every offset") << shifted << shiftedLinks;

    QTest::newRow("16-bit page") << utf16("<a href=\"x.html\">X</a>") << L{};
}

void TestAnchorScanner::scans()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArrayList, links);
    QCOMPARE(ScanAnchorLinks(page), links);
}

void TestAnchorScanner::readsNothingBeyondTheEnd_data()
{
    QTest::addColumn<QByteArray>("page");
    // Each page is followed in memory by bytes that would complete it.
    QTest::newRow("cut after '<'") << QByteArray("<");
    QTest::newRow("cut after '<a'") << QByteArray("<a");
    QTest::newRow("cut after '<a '") << QByteArray("<a ");
    QTest::newRow("cut after '<a hre'") << QByteArray("<a hre");
    QTest::newRow("cut awaiting the quote") << QByteArray("<a href=");
    QTest::newRow("cut in a value") << QByteArray("<a href=\"x");
}

void TestAnchorScanner::readsNothingBeyondTheEnd()
{
    QFETCH(QByteArray, page);
    const QByteArray memory = page + QByteArray("<a href=\"x\">").mid(page.size()) + "\"";
    QCOMPARE(ScanAnchorLinks(QByteArrayView(memory.constData(), page.size())), QByteArrayList{});

    // An allocation of exactly the page's size, so that a sanitizer build
    // reports any read past it.
    const std::unique_ptr<char[]> exact(new char[size_t(page.size())]);
    std::memcpy(exact.get(), page.constData(), size_t(page.size()));
    QCOMPARE(ScanAnchorLinks(QByteArrayView(exact.get(), page.size())), QByteArrayList{});
}

void TestAnchorScanner::rawBytesInPiecesGiveThePageTextsLinks_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::newRow("no break") << QByteArray("<a href=\"u\"><A HREF=\"v\">");
    QTest::newRow("lone LF in a value") << QByteArray("<a href=\"a\nb\">");
    QTest::newRow("lone CR in a value") << QByteArray("<a href=\"a\rb\">");
    QTest::newRow("CR LF in a value") << QByteArray("<a href=\"a\r\nb\">");
    QTest::newRow("LF CR in a value") << QByteArray("<a href=\"a\n\rb\">");
    QTest::newRow("breaks at both ends of a value") << QByteArray("<a href=\"\nab\r\">x\r\n");
    QTest::newRow("breaks only") << QByteArray("<a href=\"\r\r\n\n\">");
    QTest::newRow("mixed breaks between anchors")
        << QByteArray("<a href=\"1\">\n<a href=\"2\">\r\n<a\nhref=\"no\"><a href\r=\r\"3\">\r");
    QTest::newRow("empty value and NUL") << QByteArray("<a href=\"\"><a href=\"x\0y\">", 24);
    QTest::newRow("ends inside a value with a break") << QByteArray("<a href=\"1\"><a href=\"2\n");
    QTest::newRow("ends inside the pattern") << QByteArray("<a href=\"1\"><a hre");
    QTest::newRow("pattern after a doubled less-than") << QByteArray("<<a href=\"u\">");
}

// The scan as a file reader drives it: each piece is what was left over plus
// the next `step` bytes of the page.
void TestAnchorScanner::rawBytesInPiecesGiveThePageTextsLinks()
{
    QFETCH(QByteArray, page);
    const QByteArrayList expected = ScanAnchorLinks(pageTextFromBytes(page));
    for (qsizetype step = 1; step <= page.size(); ++step) {
        CompactByteList links;
        AnchorLinkScanner scanner(links, AnchorLinkScanner::Breaks::AsPageText);
        QByteArray piece;
        for (qsizetype pos = 0;;) {
            piece += page.mid(pos, step);
            pos += step;
            const bool final = pos >= page.size();
            const qsizetype used = scanner.scan(piece.constData(), piece.size(), final);
            if (final) {
                QCOMPARE(used, piece.size());
                break;
            }
            QVERIFY(piece.size() - used <= 6);
            piece.remove(0, used);
        }
        QVERIFY2(links.toList() == expected, qPrintable(QString::number(step)));
    }
}

QTEST_APPLESS_MAIN(TestAnchorScanner)
#include "tst_anchorscanner.moc"
