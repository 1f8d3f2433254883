#include "linebuffer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class TestLineBuffer : public QObject
{
    Q_OBJECT

private slots:
    void splitsLines_data();
    void splitsLines();
    void loadsFile();
    void loadsFileInPieces_data();
    void loadsFileInPieces();
    void failsOnUnopenableFile_data();
    void failsOnUnopenableFile();
    void failsOnUnreadableFile();
    void enforcesCapacity_data();
    void enforcesCapacity();
    void clears();
};

void TestLineBuffer::splitsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("text");

    using L = QByteArrayList;
    QTest::newRow("empty") << QByteArray() << L{} << QByteArray();
    QTest::newRow("one line, no break") << QByteArray("a") << L{"a"} << QByteArray("a");
    QTest::newRow("final break adds no line") << QByteArray("a\nb\n") << L{"a", "b"} << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR LF") << QByteArray("a\r\n\r\nb") << L{"a", "", "b"} << QByteArray("a\r\n\r\nb");
    QTest::newRow("lone LF") << QByteArray("a\n\nb") << L{"a", "", "b"} << QByteArray("a\r\n\r\nb");
    QTest::newRow("lone CR") << QByteArray("a\r\rb") << L{"a", "", "b"} << QByteArray("a\r\n\r\nb");
    QTest::newRow("mixed breaks") << QByteArray("a\r\n\nb\rc") << L{"a", "", "b", "c"} << QByteArray("a\r\n\r\nb\r\nc");
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << L{"a", "", "b"} << QByteArray("a\r\n\r\nb");
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << L{"a", "", "b"} << QByteArray("a\r\n\r\nb");
    QTest::newRow("final lone CR") << QByteArray("a\r") << L{"a"} << QByteArray("a\r\n");
    QTest::newRow("only breaks") << QByteArray("\r\n\n\r") << L{"", "", ""} << QByteArray("\r\n\r\n\r\n");
    QTest::newRow("spaces kept") << QByteArray("  \n a \n") << L{"  ", " a "} << QByteArray("  \r\n a \r\n");
    QTest::newRow("tabs and 8-bit kept") << QByteArray("\ta\xe9\xff\n") << L{"\ta\xe9\xff"} << QByteArray("\ta\xe9\xff\r\n");
    QTest::newRow("NUL ends the text") << QByteArray("a\nb\0c\nd", 7) << L{"a", "b"} << QByteArray("a\r\nb");
    QTest::newRow("NUL after a break") << QByteArray("a\n\0b", 4) << L{"a"} << QByteArray("a\r\n");
    QTest::newRow("NUL first") << QByteArray("\0a\n", 3) << L{} << QByteArray();

    // Lines of every length around the sixteen bytes looked at in one step.
    QByteArray mixed;
    QByteArray mixedText;
    QByteArrayList mixedLines;
    const char *const breaks[] = {"\r\n", "\n", "\r"};
    for (int k = 1; k <= 40; ++k) {
        const QByteArray line(k, char('a' + k % 26));
        mixed += line + breaks[k % 3];
        mixedText += line + "\r\n";
        mixedLines += line;
    }
    QTest::newRow("lines of 1 to 40 bytes") << mixed << mixedLines << mixedText;

    const QByteArray exact(LineBuffer::MaxLineLength, 'x');
    QTest::newRow("line of 4096 whole") << QByteArray(exact + "\nb") << L{exact, "b"} << QByteArray(exact + "\r\nb");
    const QByteArray longLine = exact + "yz";
    QTest::newRow("line cut to 4096, text whole") << QByteArray(longLine + "\nb") << L{exact, "b"} << QByteArray(longLine + "\r\nb");
}

void TestLineBuffer::splitsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, text);

    LineBuffer buffer;
    buffer.load(bytes);
    QCOMPARE(buffer.lineCount(), lines.size());
    QCOMPARE(buffer.lines(), lines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(buffer.line(i), lines[i]);
        QCOMPARE(buffer.lineView(i), QByteArrayView(lines[i]));
    }
    QCOMPARE(buffer.text(), text);
}

void TestLineBuffer::loadsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("urls.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("http://a/\r\n\nhttp://b/\rhttp://c/");
    file.close();

    LineBuffer buffer;
    buffer.load("old\n");
    buffer.loadFile(path);
    QCOMPARE(buffer.lines(), (QByteArrayList{"http://a/", "", "http://b/", "http://c/"}));
}

void TestLineBuffer::loadsFileInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("lineCount");

    // A file is read in pieces of a quarter megabyte; lines and breaks that
    // straddle a piece's end must come out as from the whole text.
    const qsizetype piece = 256 * 1024;
    const QByteArray a(piece - 1, 'a');
    QTest::newRow("CR LF split by a piece") << QByteArray(a + "\r\nb") << qsizetype(2);
    QTest::newRow("lone CR at a piece's end") << QByteArray(a + "\rb") << qsizetype(2);
    QTest::newRow("CR at a piece's end, then CR LF") << QByteArray(a + "\r\r\nb") << qsizetype(3);
    QTest::newRow("file ends in CR at a piece's end") << QByteArray(a + "\r") << qsizetype(1);
    QTest::newRow("line over several pieces") << QByteArray(QByteArray(5 * piece + 3, 'l') + "\nend\n") << qsizetype(2);
    QTest::newRow("NUL in a later piece") << QByteArray(a + "\n" + QByteArray(piece, 'b') + '\0' + "\nlost") << qsizetype(2);

    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "http://host/" + QByteArray::number(i) + (i % 2 ? "\r\n" : "\n");
    QTest::newRow("many short lines") << many << qsizetype(100000);
}

void TestLineBuffer::loadsFileInPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, lineCount);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("big.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    LineBuffer fromFile;
    fromFile.loadFile(path);
    LineBuffer fromBytes;
    fromBytes.load(bytes);
    QCOMPARE(fromFile.lineCount(), lineCount);
    QCOMPARE(fromFile.lines(), fromBytes.lines());
    QCOMPARE(fromFile.text(), fromBytes.text());
}

void TestLineBuffer::failsOnUnopenableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.txt");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestLineBuffer::failsOnUnopenableFile()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString path = dir.filePath(name);

    LineBuffer buffer;
    buffer.load("kept\n");
    try {
        buffer.loadFile(path);
        QFAIL("no failure");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cannot open file ") + path);
    }
    QCOMPARE(buffer.lines(), QByteArrayList{"kept"});
}

void TestLineBuffer::failsOnUnreadableFile()
{
    // A file that opens but whose first read fails: the process's own memory
    // at address 0 is never mapped.
    const QString path = QStringLiteral("/proc/self/mem");
    if (!QFile::exists(path))
        QSKIP("needs /proc/self/mem, a file that opens but cannot be read");
    LineBuffer buffer;
    buffer.load("kept\n");
    try {
        buffer.loadFile(path);
        QFAIL("no failure");
    } catch (const std::runtime_error &e) {
        QCOMPARE(e.what(), "Failed to Load Stream");
    }
    QCOMPARE(buffer.lines(), QByteArrayList{"kept"});
}

void TestLineBuffer::enforcesCapacity_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fits");

    // Capacity 10, counted with every break as CR LF.
    QTest::newRow("exactly full") << QByteArray("abcd\r\nefgh") << true;
    QTest::newRow("one above") << QByteArray("abcd\r\nefghi") << false;
    QTest::newRow("lone LF counts as two") << QByteArray("abcd\nefg\n") << false;
    QTest::newRow("text after NUL not counted") << QByteArray("abcd\0efghijklmn", 15) << true;
}

void TestLineBuffer::enforcesCapacity()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);

    LineBuffer buffer(10);
    buffer.load("kept");
    try {
        buffer.load(bytes);
        QVERIFY(fits);
    } catch (const std::runtime_error &e) {
        QVERIFY(!fits);
        QCOMPARE(e.what(), "Text exceeds memo capacity");
        QCOMPARE(buffer.lines(), QByteArrayList{"kept"});
    }
}

void TestLineBuffer::clears()
{
    LineBuffer buffer;
    buffer.load("a\nb\n");
    buffer.clear();
    QCOMPARE(buffer.lineCount(), qsizetype(0));
    QCOMPARE(buffer.text(), QByteArray());
    QCOMPARE(buffer.line(0), QByteArray());
}

QTEST_APPLESS_MAIN(TestLineBuffer)
#include "tst_linebuffer.moc"
