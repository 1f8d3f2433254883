#include "pagetext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class TestPageText : public QObject
{
    Q_OBJECT

private slots:
    void turnsBreaksIntoCrLf_data();
    void turnsBreaksIntoCrLf();
    void loadsFile();
    void failsOnUnopenableFile_data();
    void failsOnUnopenableFile();
    void failsOnUnreadableFile();
};

void TestPageText::turnsBreaksIntoCrLf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no break") << QByteArray("<a href=\"x\">") << QByteArray("<a href=\"x\">");
    QTest::newRow("CR LF unchanged") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
    QTest::newRow("mixed") << QByteArray("\na\r\n\rb\n\r") << QByteArray("\r\na\r\n\r\nb\r\n\r\n");
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("NUL kept") << QByteArray("a\0b\nc\0", 6) << QByteArray("a\0b\r\nc\0", 7);
    // Breaks at every offset of the sixteen bytes looked at in one step,
    // expected from an independent formulation: first every break to LF,
    // then every LF to CR LF.
    QByteArray varied;
    for (int k = 0; k < 40; ++k)
        varied += QByteArray(k % 19, 'x') + (k % 3 == 0 ? "\r\n" : k % 3 == 1 ? "\n" : "\r");
    QByteArray expected = varied;
    expected.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    QTest::newRow("breaks at every offset") << varied << expected;
    QTest::newRow("8-bit kept") << QByteArray("caf\xe9\n\xff") << QByteArray("caf\xe9\r\n\xff");
}

void TestPageText::turnsBreaksIntoCrLf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QCOMPARE(pageTextFromBytes(bytes), text);
}

void TestPageText::loadsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An RTF page is read as plain text: its markup is part of the page text.
    const QString path = dir.filePath("page.rtf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi\n<a href=\"x\">\r}");
    file.close();

    QCOMPARE(loadPageText(path), QByteArray("{\\rtf1\\ansi\r\n<a href=\"x\">\r\n}"));
}

void TestPageText::failsOnUnopenableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.htm");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("blanks only") << QStringLiteral("   ");
}

void TestPageText::failsOnUnopenableFile()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString path = dir.filePath(name);
    try {
        loadPageText(path);
        QFAIL("no failure");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cannot open file ") + path);
    }
}

void TestPageText::failsOnUnreadableFile()
{
    // A file that opens but whose first read fails: the process's own memory
    // at address 0 is never mapped.
    const QString path = QStringLiteral("/proc/self/mem");
    if (!QFile::exists(path))
        QSKIP("needs /proc/self/mem, a file that opens but cannot be read");
    try {
        loadPageText(path);
        QFAIL("no failure");
    } catch (const std::runtime_error &e) {
        QCOMPARE(e.what(), "Failed to Load Stream");
    }
}

QTEST_APPLESS_MAIN(TestPageText)
#include "tst_pagetext.moc"
