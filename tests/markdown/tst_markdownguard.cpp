#include "markdown/markdownguard.h"

#include <QTest>

// The rewriting that keeps cmark-gfm's work linear: nothing changes within
// the limits, offsets never move, and past a limit the text is cut or
// flattened where it says.
class TestMarkdownGuard : public QObject
{
    Q_OBJECT

private slots:
    void leavesOrdinaryTextAlone_data();
    void leavesOrdinaryTextAlone();
    void cutsLongBlocks_data();
    void cutsLongBlocks();
    void cutsKeepingLinks_data();
    void cutsKeepingLinks();
    void cutsKeepingCode();
    void breaksLongLines_data();
    void breaksLongLines();
    void limitsPipesAndMarkers_data();
    void limitsPipesAndMarkers();
};

namespace {

QByteArray guarded(const QByteArray &text)
{
    return QByteArray::fromStdString(guardMarkdown(text.toStdString()));
}

QByteArray repeated(const QByteArray &piece, int times)
{
    return piece.repeated(times);
}

// The longest run of bytes between blank lines.
qsizetype longestBlock(const QByteArray &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QByteArray &line : text.split('\n')) {
        if (line.trimmed().isEmpty()) {
            run = 0;
        } else {
            run += line.size() + 1;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

} // namespace

void TestMarkdownGuard::leavesOrdinaryTextAlone_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("paragraphs and links") << QByteArray("# Title\n\nSome [link](u) and http://x.com.\n\nMore.\n");
    QTest::newRow("table") << QByteArray("| a | b |\n|---|---|\n") + repeated("| [x](y) | z |\n", 500);
    QTest::newRow("nested quotes and lists") << QByteArray("> > > - 1. - item\n> > >   text\n");
    QTest::newRow("block at the limit") << repeated("0123456789abcde\n", int(MarkdownGuard::maxBlockBytes / 16));
    QTest::newRow("long text with blank lines") << repeated(repeated("word ", 200) + "\n\n", 100);
    QTest::newRow("thematic break of many dashes") << QByteArray("- - - - - - - - - -\n") + repeated("-", 5000);
    QTest::newRow("empty") << QByteArray();
}

void TestMarkdownGuard::leavesOrdinaryTextAlone()
{
    QFETCH(QByteArray, text);
    QCOMPARE(guarded(text), text);
}

void TestMarkdownGuard::cutsLongBlocks_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("many short lines") << repeated("a line of text\n", 5000);
    QTest::newRow("many CRLF lines") << repeated("a line of text\r\n", 5000);
    QTest::newRow("one long line") << repeated("word ", 20000);
    QTest::newRow("one long line of brackets") << repeated("![[]()", 20000);
    QTest::newRow("one long line of three-byte characters") << repeated("€", 20000);
    QTest::newRow("long lines ending in two-byte characters") << repeated(repeated("x", 1000) + "é\n", 100);
    QTest::newRow("many lines of links") << repeated("[m](missing.md)\n", 5000);
    QTest::newRow("long lines of links") << repeated(repeated("[m](missing.md) ", 500) + "[m](x)\n", 10);
}

void TestMarkdownGuard::cutsLongBlocks()
{
    QFETCH(QByteArray, text);
    const QByteArray result = guarded(text);
    QCOMPARE(result.size(), text.size());
    const QByteArray unix = QByteArray(result).replace("\r\n", "\n").replace('\r', '\n');
    QVERIFY2(longestBlock(unix) <= 2 * qsizetype(MarkdownGuard::maxBlockBytes),
             QByteArray::number(longestBlock(unix)));
    // No character is left half overwritten.
    QVERIFY(QString::fromUtf8(result).toUtf8() == result);
    // A CRLF ending becomes the blank line: nothing is lost.
    if (text.contains("\r\n"))
        QCOMPARE(QByteArray(result).replace('\n', "").replace('\r', ""),
                 QByteArray(text).replace('\n', "").replace('\r', ""));
}

// A block is cut where no link loses a character: at a blank that ends a
// line, or at the first character of the next line that starts no link (a
// list or quote marker, an indentation); a long paragraph of links (a list
// of them) keeps every one. Only a block with no such place within twice the
// limit loses the last character of a line.
void TestMarkdownGuard::cutsKeepingLinks_data()
{
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("lines of links") << QByteArray("[m](missing.md)\n");
    QTest::newRow("list items of links") << QByteArray("- [m](missing.md)\n");
    QTest::newRow("ordered list items") << QByteArray("12. [m](missing.md)\n");
    QTest::newRow("quoted links") << QByteArray("> [m](missing.md)\n");
    QTest::newRow("indented continuation lines") << QByteArray("  [m](missing.md)\n");
    QTest::newRow("deeply indented lines") << QByteArray("      [m](missing.md)\n");
    QTest::newRow("lines of bare URLs") << QByteArray("https://site.test/missing\n");
    QTest::newRow("lines of autolinks") << QByteArray("<https://site.test/missing>\n");
}

void TestMarkdownGuard::cutsKeepingLinks()
{
    QFETCH(QByteArray, line);
    const QByteArray link = line.mid(line.indexOf("[m]") >= 0 ? line.indexOf("[m]") : line.indexOf("http")).chopped(1);
    // Every other line ends with a blank or starts with a list marker, so a
    // place to cut without loss is never far.
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += i % 2 == 0 ? line : line.chopped(1) + " \n";
    const QByteArray result = guarded(text);
    QCOMPARE(result.size(), text.size());
    QVERIFY2(longestBlock(result) <= 2 * qsizetype(MarkdownGuard::maxBlockBytes),
             QByteArray::number(longestBlock(result)));
    QVERIFY(longestBlock(result) < longestBlock(text));
    QCOMPARE(result.count(link), text.count(link));
    // With no blank at any line's end: still every link, where the next
    // line starts with no link.
    const QByteArray tight = line.repeated(4000);
    if (!line.startsWith('[') && !line.startsWith('h') && !line.startsWith('<'))
        QCOMPARE(guarded(tight).count(link), tight.count(link));
}

// Indented code stays code where a block is cut: it loses no indentation
// that would make its text a paragraph, whose URLs would be links.
void TestMarkdownGuard::cutsKeepingCode()
{
    const QByteArray code = QByteArray("    https://site.test/in-code\n").repeated(2000);
    const QByteArray result = guarded(code);
    QCOMPARE(result.size(), code.size());
    QVERIFY(longestBlock(result) <= 2 * qsizetype(MarkdownGuard::maxBlockBytes));
    for (const QByteArray &line : result.split('\n'))
        QVERIFY2(line.trimmed().isEmpty() || line.startsWith("    "), line.constData());
}

void TestMarkdownGuard::breaksLongLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("broken");

    const QByteArray words = repeated("word ", 400);
    QTest::newRow("paragraph line") << words << true;
    QTest::newRow("list item line") << "- " + words << true;
    QTest::newRow("quoted line") << "> " + words << true;
    QTest::newRow("line of e-mail addresses") << repeated("a@b.co ", 300) << true;
    QTest::newRow("table row") << "| " + words + " |" << false;
    QTest::newRow("heading") << "# " + words << false;
    QTest::newRow("indented code") << "    " + words << false;
    QTest::newRow("tab-indented code") << "\t" + words << false;
    QTest::newRow("spaces only before marks and digits") << repeated("1 - ", 500) << false;
    QTest::newRow("no spaces") << repeated("x", 5000) << false;
}

void TestMarkdownGuard::breaksLongLines()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, broken);
    const QByteArray result = guarded(text);
    if (!broken) {
        QCOMPARE(result, text);
        return;
    }
    // Only spaces became line endings, and the pieces are short.
    QCOMPARE(QByteArray(result).replace('\n', ' '), text);
    for (const QByteArray &line : result.split('\n'))
        QVERIFY2(line.size() <= qsizetype(MarkdownGuard::maxLineBytes), line.left(40));
}

void TestMarkdownGuard::limitsPipesAndMarkers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    const int pipes = MarkdownGuard::maxPipesPerLine;
    const int markers = MarkdownGuard::maxContainerMarkers;
    QTest::newRow("pipes past the limit")
        << repeated("|", pipes + 3) + "\n|"
        << repeated("|", pipes) + "   \n|";
    QTest::newRow("quote markers past the limit")
        << repeated(">", markers + 5) + " text"
        << repeated(">", markers) + "\\>>>> text";
    QTest::newRow("spaced quote markers")
        << repeated("> ", markers + 1) + "text"
        << repeated("> ", markers) + "\\ text";
    QTest::newRow("list markers past the limit")
        << repeated("- ", markers + 2) + "item"
        << repeated("- ", markers) + "\\ - item";
    QTest::newRow("ordered list markers past the limit")
        << repeated("12. ", markers + 1) + "item"
        << repeated("12. ", markers) + "\\2. item";
}

void TestMarkdownGuard::limitsPipesAndMarkers()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(guarded(text), expected);
}

QTEST_APPLESS_MAIN(TestMarkdownGuard)
#include "tst_markdownguard.moc"
