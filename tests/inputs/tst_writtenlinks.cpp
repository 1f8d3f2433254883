// The link as written at a place, read again from its document, URL file
// or standard input: the same place the document's first reading gave.
#include "inputs/writtenlinks.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

class TstWrittenLinks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writtenAt_data();
    void writtenAt();

private:
    QTemporaryDir m_dir;
    WrittenLinks m_links;
};

void TstWrittenLinks::init()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeTestFile(m_dir.filePath("page.html"),
                          "<p><a href=\"../docs/a.html#intro\">a</a>\n<img src=' x.png '> <a href=\"two\nlines.html\">b</a>\n"
                          "<a href=\"https://u:pagePw1@a.test/in\">c</a>\n"));
    QVERIFY(writeTestFile(m_dir.filePath("notes.md"), "# Notes\n\nSee [the guide](guide.md#start) and <https://a.test/x>.\n"));
    QVERIFY(writeTestFile(m_dir.filePath("page.txt"), "<a href=\"forced.html\">as HTML</a>\n"));
    QVERIFY(writeTestFile(m_dir.filePath("urls.txt"), "http://a.test/one\n\n  b.test/two  \nhttp://v:linePw1@b.test/three\n"));
    m_links = WrittenLinks();
    m_links.addDocument(QStringLiteral("page.html"), m_dir.filePath("page.html"), false);
    m_links.addDocument(QStringLiteral("notes.md"), m_dir.filePath("notes.md"), false);
    m_links.addDocument(QStringLiteral("page.txt"), m_dir.filePath("page.txt"), true);
    m_links.addLines(QStringLiteral("urls.txt"), m_dir.filePath("urls.txt"));
    m_links.addStandardInput("ftp://c.test/\r\nd.test\r\n");
}

void TstWrittenLinks::writtenAt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("written");

    QTest::newRow("an HTML link") << "page.html" << 1 << 13 << "../docs/a.html#intro";
    QTest::newRow("blanks around it dropped") << "page.html" << 2 << 12 << "x.png";
    QTest::newRow("a line break inside it dropped") << "page.html" << 2 << 30 << "twolines.html";
    QTest::newRow("a Markdown link") << "notes.md" << 3 << 17 << "guide.md#start";
    QTest::newRow("a Markdown autolink") << "notes.md" << 3 << 38 << "https://a.test/x";
    QTest::newRow("a page read as HTML whatever its name") << "page.txt" << 1 << 10 << "forced.html";
    QTest::newRow("a URL file's line") << "urls.txt" << 1 << 0 << "http://a.test/one";
    QTest::newRow("a URL file's line, trimmed") << "urls.txt" << 3 << 0 << "b.test/two";
    QTest::newRow("a document's link, its password left out") << "page.html" << 4 << 10 << "https://u@a.test/in";
    QTest::newRow("a URL file's line, its password left out") << "urls.txt" << 4 << 0 << "http://v@b.test/three";
    QTest::newRow("standard input's line") << "stdin" << 2 << 0 << "d.test";
    QTest::newRow("no link there") << "page.html" << 1 << 2 << "";
    QTest::newRow("an argument") << "argument" << 0 << 0 << "";
    QTest::newRow("a web page") << "http://a.test/" << 4 << 8 << "";
    QTest::newRow("no line") << "page.html" << 0 << 0 << "";
}

void TstWrittenLinks::writtenAt()
{
    QFETCH(QString, name);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, written);
    QCOMPARE(m_links.at({name, line, column}), written);
}

QTEST_APPLESS_MAIN(TstWrittenLinks)
#include "tst_writtenlinks.moc"
