// Where a link is written in a document's bytes and what mends it there:
// places counted as the readers count them, references as written, only
// the piece of the link that changes.
#include "core/checkresult.h"
#include "mend/unifieddiff.h"
#include "mend/writtenlink.h"

#include <QTest>

class TstWrittenLink : public QObject
{
    Q_OBJECT

private slots:
    void offsets_data();
    void offsets();
    void writtenLengths_data();
    void writtenLengths();
    void definitions_data();
    void definitions();
    void mendedLinks_data();
    void mendedLinks();
    void mendNeedsTheNameItReplaces_data();
    void mendNeedsTheNameItReplaces();
    void diffs_data();
    void diffs();
};

void TstWrittenLink::offsets_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("skipMark");
    QTest::addColumn<int>("offset"); // -1: none

    QTest::newRow("the start") << QByteArray("abc") << 1 << 1 << false << 0;
    QTest::newRow("after LF") << QByteArray("a\nbc") << 2 << 2 << false << 3;
    QTest::newRow("after CR LF") << QByteArray("a\r\nbc") << 2 << 2 << false << 4;
    QTest::newRow("after a lone CR") << QByteArray("a\rbc") << 2 << 1 << false << 2;
    QTest::newRow("after UTF-8") << QByteArray("\xc3\xa9\xe2\x80\x94x") << 1 << 3 << false << 5;
    QTest::newRow("a byte order mark skipped") << QByteArray("\xef\xbb\xbfx") << 1 << 1 << true << 3;
    QTest::newRow("a byte order mark counted") << QByteArray("\xef\xbb\xbfx") << 1 << 2 << false << 3;
    QTest::newRow("the end of a line") << QByteArray("ab\ncd") << 1 << 3 << false << 2;
    QTest::newRow("past the end of a line") << QByteArray("ab\ncd") << 1 << 4 << false << -1;
    QTest::newRow("no such line") << QByteArray("ab") << 2 << 1 << false << -1;
    QTest::newRow("no column 0") << QByteArray("ab") << 1 << 0 << false << -1;
}

void TstWrittenLink::offsets()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(bool, skipMark);
    QFETCH(int, offset);
    const std::string bytes = text.toStdString();
    const auto found = LineOffsets(bytes, skipMark).offsetOf(line, column);
    QCOMPARE(found ? int(*found) : -1, offset);
}

void TstWrittenLink::writtenLengths_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<bool>("references");
    QTest::addColumn<int>("length"); // -1: none

    QTest::newRow("as it reads") << QByteArray("a.md#x) more") << QByteArray("a.md#x") << false << 6;
    QTest::newRow("an entity") << QByteArray("a?b=1&amp;c=2\">") << QByteArray("a?b=1&c=2") << true << 13;
    QTest::newRow("a numeric reference") << QByteArray("a&#35;x\"") << QByteArray("a#x") << true << 7;
    QTest::newRow("an ampersand as it is") << QByteArray("a?b&c=2\"") << QByteArray("a?b&c=2") << true << 7;
    QTest::newRow("an entity, not read") << QByteArray("a&amp;b") << QByteArray("a&b") << false << -1;
    // A Markdown link with escapes is placed at its "[".
    QTest::newRow("another text there") << QByteArray("[a](b\\_c)") << QByteArray("b_c") << true << -1;
    QTest::newRow("shorter than the link") << QByteArray("a.m") << QByteArray("a.md") << true << -1;
}

void TstWrittenLink::writtenLengths()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, link);
    QFETCH(bool, references);
    QFETCH(int, length);
    const auto found = writtenLength(text.toStdString(), 0, link.toStdString(), references);
    QCOMPARE(found ? int(*found) : -1, length);
}

void TstWrittenLink::definitions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("offset"); // of http://a/b; -1: none

    QTest::newRow("a definition") << QByteArray("[x][r]\n\n[r]: http://a/b\n") << 13;
    QTest::newRow("in angle brackets") << QByteArray("[r]:<http://a/b>") << 5;
    QTest::newRow("with a title") << QByteArray("  [r]:  http://a/b \"T\"") << 8;
    QTest::newRow("text, not a definition") << QByteArray("see http://a/b\n") << -1;
    QTest::newRow("a longer address") << QByteArray("[r]: http://a/bc\n") << -1;
    QTest::newRow("indented as code") << QByteArray("    [r]: http://a/b\n") << -1;
    QTest::newRow("the second is one") << QByteArray("x http://a/b\n[r]: http://a/b") << 18;
}

void TstWrittenLink::definitions()
{
    QFETCH(QByteArray, text);
    QFETCH(int, offset);
    const auto found = definitionOffset(text.toStdString(), "http://a/b");
    QCOMPARE(found ? int(*found) : -1, offset);
}

void TstWrittenLink::mendedLinks_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QByteArray>("mended"); // empty: none

    const int fragment = int(LinkMend::Kind::Fragment);
    const int file = int(LinkMend::Kind::FileName);
    const int address = int(LinkMend::Kind::Address);
    QTest::newRow("a fragment") << QByteArray("guide.md#instalation") << fragment << "installation" << false
                                << QByteArray("guide.md#installation");
    QTest::newRow("a fragment's directive kept") << QByteArray("#instal:~:text=a") << fragment << "install" << false
                                                 << QByteArray("#install:~:text=a");
    QTest::newRow("a fragment's name encoded") << QByteArray("#a") << fragment << "a b(c)" << false
                                               << QByteArray("#a%20b%28c%29");
    QTest::newRow("a fragment in UTF-8") << QByteArray("#uber") << fragment << QString::fromUtf8("\xc3\xbc" "ber")
                                         << false << QByteArray("#\xc3\xbc" "ber");
    QTest::newRow("no fragment written") << QByteArray("a&#35;b") << fragment << "c" << true << QByteArray();
    QTest::newRow("a file's name") << QByteArray("../docs/gide.md?x=1#part") << file << "guide.md" << false
                                   << QByteArray("../docs/guide.md?x=1#part");
    QTest::newRow("a file's name alone") << QByteArray("gide.md") << file << "guide.md" << false
                                         << QByteArray("guide.md");
    QTest::newRow("a file's name with a blank") << QByteArray("my%20gide.md") << file << "my guide.md" << false
                                                << QByteArray("my%20guide.md");
    QTest::newRow("a folder's link has no name") << QByteArray("docs/") << file << "doc" << false << QByteArray();
    QTest::newRow("an address, the fragment kept") << QByteArray("http://a/old#part") << address << "http://a/new"
                                                   << false << QByteArray("http://a/new#part");
    QTest::newRow("an address with its own fragment") << QByteArray("http://a/old#part") << address
                                                      << "http://a/new#top" << false << QByteArray("http://a/new#top");
    QTest::newRow("an address in HTML") << QByteArray("http://a/old") << address << "http://a/new?x=1&y='2'" << true
                                        << QByteArray("http://a/new?x=1&amp;y=&#39;2&#39;");
    QTest::newRow("an address in Markdown as it is") << QByteArray("http://a/old") << address << "http://a/new?x=1&y=2"
                                                     << false << QByteArray("http://a/new?x=1&y=2");
    QTest::newRow("balanced parentheses in Markdown") << QByteArray("http://a/old") << address << "http://a/b_(c)"
                                                      << false << QByteArray("http://a/b_(c)");
    QTest::newRow("a parenthesis Markdown would end at") << QByteArray("http://a/old") << address << "http://a/b)"
                                                         << false << QByteArray();
}

void TstWrittenLink::mendedLinks()
{
    QFETCH(QByteArray, written);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, html);
    QFETCH(QByteArray, mended);
    const auto found = mendedLink(written.toStdString(), LinkMend{LinkMend::Kind(kind), text}, html);
    QCOMPARE(found.has_value(), !mended.isEmpty());
    if (found)
        QCOMPARE(QByteArray::fromStdString(*found), mended);
}

void TstWrittenLink::mendNeedsTheNameItReplaces_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("replaces");
    QTest::addColumn<QByteArray>("mended"); // empty: none

    const int fragment = int(LinkMend::Kind::Fragment);
    const int file = int(LinkMend::Kind::FileName);
    QTest::newRow("the fragment named") << QByteArray("a.md#instal") << fragment << "instal"
                                        << QByteArray("a.md#install");
    QTest::newRow("the fragment named, encoded") << QByteArray("#inst%61l") << fragment << "instal"
                                                 << QByteArray("#install");
    QTest::newRow("another fragment") << QByteArray("#other") << fragment << "instal" << QByteArray();
    QTest::newRow("the file named") << QByteArray("d/instal?x") << file << "instal" << QByteArray("d/install?x");
    // --remap made the file's name another than the link's.
    QTest::newRow("another file") << QByteArray("https://h/instal") << file << "instal.html" << QByteArray();
}

void TstWrittenLink::mendNeedsTheNameItReplaces()
{
    QFETCH(QByteArray, written);
    QFETCH(int, kind);
    QFETCH(QString, replaces);
    QFETCH(QByteArray, mended);
    const auto found = mendedLink(written.toStdString(), LinkMend{LinkMend::Kind(kind), "install", replaces}, false);
    QCOMPARE(found.has_value(), !mended.isEmpty());
    if (found)
        QCOMPARE(QByteArray::fromStdString(*found), mended);
}

void TstWrittenLink::diffs_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("diff");

    QTest::newRow("nothing changed") << QByteArray("a\n") << QByteArray("a\n") << QByteArray();
    QTest::newRow("one line with context")
        << QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n") << QByteArray("1\n2\n3\n4\nV\n6\n7\n8\n")
        << QByteArray("--- a/d/x.md\n+++ b/d/x.md\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+V\n 6\n 7\n 8\n");
    QTest::newRow("changes far apart, two hunks")
        << QByteArray("A\n2\n3\n4\n5\n6\n7\n8\n9\nJ\n") << QByteArray("a\n2\n3\n4\n5\n6\n7\n8\n9\nj\n")
        << QByteArray("--- a/d/x.md\n+++ b/d/x.md\n@@ -1,4 +1,4 @@\n-A\n+a\n 2\n 3\n 4\n"
                      "@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-J\n+j\n");
    QTest::newRow("changes near, one hunk")
        << QByteArray("A\n2\n3\n4\n5\n6\n7\nH\n") << QByteArray("a\n2\n3\n4\n5\n6\n7\nh\n")
        << QByteArray("--- a/d/x.md\n+++ b/d/x.md\n@@ -1,8 +1,8 @@\n-A\n+a\n 2\n 3\n 4\n 5\n 6\n 7\n-H\n+h\n");
    QTest::newRow("CR LF kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nB\r\n")
                                << QByteArray("--- a/d/x.md\n+++ b/d/x.md\n@@ -1,2 +1,2 @@\n a\r\n-b\r\n+B\r\n");
    QTest::newRow("no line break at the end")
        << QByteArray("a\nb") << QByteArray("a\nB")
        << QByteArray("--- a/d/x.md\n+++ b/d/x.md\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+B\n"
                      "\\ No newline at end of file\n");
}

void TstWrittenLink::diffs()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, diff);
    QCOMPARE(unifiedDiff(QStringLiteral("d/x.md"), before, after), diff);
}

QTEST_APPLESS_MAIN(TstWrittenLink)
#include "tst_writtenlink.moc"
