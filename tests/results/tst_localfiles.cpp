// The places of local files a link's #fragment may name, as GitHub shows
// each file: an HTML page's ids as written, a Markdown file's headings with
// or without "user-content-" and in any case, a file of code's lines (a
// fragment written as lines judged by them, any other left alone), and
// nothing judged in a binary file or one larger than a document read. Real
// files, read as a link to them reads them and as an input gives them.
#include "results/localfiles.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

class TstLocalFiles : public QObject
{
    Q_OBJECT

private slots:
    void places_data();
    void places();
    void inputsGiveTheirKind_data();
    void inputsGiveTheirKind();
    void linesCountedInPieces();
};

namespace {

// A file of code with 5 lines, the last without its line break.
const QByteArray FiveLines = "one\ntwo\nthree\nfour\nfive";

} // namespace

void TstLocalFiles::places_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("matches");

    const QByteArray markdown = "# u\n\n# Usage\n\ntext\n\n## Über uns\n";
    QTest::newRow("markdown: a heading") << "b.md" << markdown << "usage" << true;
    QTest::newRow("markdown: in capitals") << "b.md" << markdown << "U" << true;
    QTest::newRow("markdown: prefixed") << "b.md" << markdown << "user-content-u" << true;
    QTest::newRow("markdown: a missing name in capitals") << "b.md" << markdown << "X" << false;
    QTest::newRow("markdown: the heading in another case") << "b.md" << markdown << "USAGE" << true;
    QTest::newRow("markdown: with user-content-") << "b.md" << markdown << "user-content-usage" << true;
    QTest::newRow("markdown: prefixed, another case") << "b.md" << markdown << "user-content-Usage" << true;
    QTest::newRow("markdown: past ASCII, encoded") << "b.md" << markdown << "%C3%9Cber-uns" << true;
    QTest::newRow("markdown: missing") << "b.md" << markdown << "install" << false;
    QTest::newRow("markdown: no lines") << "b.md" << markdown << "L1" << false;

    const QByteArray html = "<h1 id=\"Intro\">x</h1>\n";
    QTest::newRow("html: as written") << "a.html" << html << "Intro" << true;
    QTest::newRow("html: case matters") << "a.html" << html << "intro" << false;
    QTest::newRow("html: no prefix") << "a.html" << html << "user-content-Intro" << false;

    QTest::newRow("code: a line") << "x.py" << FiveLines << "L3" << true;
    QTest::newRow("code: the last line, unended") << "x.py" << FiveLines << "L5" << true;
    QTest::newRow("code: past the last line") << "x.py" << FiveLines << "L6" << false;
    QTest::newRow("code: lines") << "x.py" << FiveLines << "L3-L5" << true;
    QTest::newRow("code: lines past the end") << "x.py" << FiveLines << "L3-L6" << false;
    QTest::newRow("code: line 0") << "x.py" << FiveLines << "L0" << false;
    QTest::newRow("code: another name, left alone") << "x.svg" << FiveLines << "icon" << true;
    QTest::newRow("code: the top") << "x.py" << FiveLines << "top" << true;
    QTest::newRow("code: ended by a line break") << "x.txt" << QByteArray("a\nb\n") << "L3" << false;
    QTest::newRow("code: CRLF lines") << "x.txt" << QByteArray("a\r\nb\r\n") << "L2" << true;
    QTest::newRow("code: empty file") << "x.txt" << QByteArray() << "L1" << false;
    QTest::newRow("binary: not judged") << "x.bin" << QByteArray("a\0b\n", 4) << "L9" << true;
    QTest::newRow("larger than a document read: not judged")
        << "big.txt" << QByteArray(2000, '\n') << "L5000" << true;
}

void TstLocalFiles::places()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fragment);
    QFETCH(bool, matches);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(writeTestFile(path, bytes));
    LocalFiles files(1000);
    files.readAnchors({path});
    const LocalFiles::Places *places = files.placesOf(path);
    QCOMPARE(!places || LocalFiles::hasPlace(*places, fragment), matches);
}

// A document read as an input gives its names, named as its kind names
// them; plain text is counted for its lines when a link asks.
void TstLocalFiles::inputsGiveTheirKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("matches");
    QTest::newRow("markdown: prefixed") << int(DocumentKind::Markdown) << "user-content-usage" << true;
    QTest::newRow("markdown: another case") << int(DocumentKind::Markdown) << "Usage" << true;
    QTest::newRow("html: as written only") << int(DocumentKind::Html) << "Usage" << false;
    QTest::newRow("text: its lines") << int(DocumentKind::Text) << "L5" << true;
    QTest::newRow("text: past its lines") << int(DocumentKind::Text) << "L6" << false;
}

void TstLocalFiles::inputsGiveTheirKind()
{
    QFETCH(int, kind);
    QFETCH(QString, fragment);
    QFETCH(bool, matches);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeTestFile(path, FiveLines));
    LocalFiles files(1 << 20);
    files.addAnchors(path, {"usage"}, DocumentKind(kind));
    files.readAnchors({path});
    const LocalFiles::Places *places = files.placesOf(path);
    QVERIFY(places);
    QCOMPARE(LocalFiles::hasPlace(*places, fragment), matches);
}

// A file larger than the buffer it is read through is counted whole.
void TstLocalFiles::linesCountedInPieces()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    QByteArray bytes;
    for (int line = 0; line < 100000; ++line)
        bytes += "line\n";
    QVERIFY(writeTestFile(path, bytes));
    LocalFiles files(1 << 20);
    files.readAnchors({path});
    const LocalFiles::Places *places = files.placesOf(path);
    QVERIFY(places);
    QVERIFY(LocalFiles::hasPlace(*places, QStringLiteral("L100000")));
    QVERIFY(!LocalFiles::hasPlace(*places, QStringLiteral("L100001")));
}

QTEST_GUILESS_MAIN(TstLocalFiles)
#include "tst_localfiles.moc"
