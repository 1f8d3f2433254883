#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class TestFileBytes : public QObject
{
    Q_OBJECT

private slots:
    void readsTheHead_data();
    void readsTheHead();
    void readsAFileThatTellsNoSize();
    void refuses_data();
    void refuses();
};

void TestFileBytes::readsTheHead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QByteArray>("head");

    QTest::newRow("shorter than the limit") << QByteArray("HTTP/1.0 200 OK\r\n\r\n") << qint64(64)
                                            << QByteArray("HTTP/1.0 200 OK\r\n\r\n");
    QTest::newRow("as long as the limit") << QByteArray("abcd") << qint64(4) << QByteArray("abcd");
    QTest::newRow("longer than the limit") << QByteArray("abcdefgh") << qint64(3) << QByteArray("abc");
    QTest::newRow("empty") << QByteArray() << qint64(64) << QByteArray();
    QTest::newRow("NUL and line breaks kept") << QByteArray("a\0b\r\n", 5) << qint64(64)
                                              << QByteArray("a\0b\r\n", 5);
    const QByteArray large(200 * 1024, 'x');
    QTest::newRow("large, limit far below") << large << qint64(64 * 1024) << large.first(64 * 1024);
}

void TestFileBytes::readsTheHead()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Head.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();

    const FileHead head = readFileHead(path, limit);

    QTEST(head.bytes, "head");
    QCOMPARE(head.fileSize, qint64(content.size()));
}

// Files of /proc say they are empty and are not: they are read to their end.
void TestFileBytes::readsAFileThatTellsNoSize()
{
    const QString path = QStringLiteral("/proc/self/status");
    if (!QFile::exists(path))
        QSKIP("no /proc here");
    const FileHead head = readFileHead(path, 64 * 1024);
    QVERIFY(head.bytes.startsWith("Name:"));
}

void TestFileBytes::refuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.txt");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestFileBytes::refuses()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString path = dir.filePath(name);
    try {
        readFileHead(path, 64);
        QFAIL("no error");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cannot open file ") + path);
    }
}

QTEST_GUILESS_MAIN(TestFileBytes)
#include "tst_filebytes.moc"
