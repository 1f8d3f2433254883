#include "linkfile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>
#include <unistd.h>

class TestLinkFile : public QObject
{
    Q_OBJECT

private slots:
    void writesEntries_data();
    void writesEntries();
    void failsAndKeepsExistingFile_data();
    void failsAndKeepsExistingFile();
};

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

} // namespace

void TestLinkFile::writesEntries_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QByteArray>("bytes");

    using L = QByteArrayList;
    QTest::newRow("no entries") << L{} << false << QByteArray();
    QTest::newRow("no entries replace a file") << L{} << true << QByteArray();
    QTest::newRow("one entry") << L{"http://a/"} << false << QByteArray("http://a/\r\n");
    QTest::newRow("order and duplicates") << L{"b", "a", "b"} << false << QByteArray("b\r\na\r\nb\r\n");
    QTest::newRow("empty entry") << L{"a", "", "b"} << false << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("entry holding CR LF") << L{"a\r\nb"} << false << QByteArray("a\r\nb\r\n");
    QTest::newRow("8-bit bytes as they stand") << L{"caf\xe9", "\xc3\xa9"} << false << QByteArray("caf\xe9\r\n\xc3\xa9\r\n");
    QTest::newRow("replaces a longer file") << L{"x"} << true << QByteArray("x\r\n");
}

void TestLinkFile::writesEntries()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(bool, existing);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("links.txt");
    if (existing)
        QVERIFY(writeTestFile(path, QByteArray(1000, 'o')));

    writeLinkFile(path, entries);
    QCOMPARE(contentOf(path), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"links.txt"});
}

void TestLinkFile::failsAndKeepsExistingFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setup");

    QTest::newRow("folder in the way") << QStringLiteral("links.txt") << QStringLiteral("folder");
    QTest::newRow("read-only file") << QStringLiteral("links.txt") << QStringLiteral("read-only file");
    QTest::newRow("read-only folder") << QStringLiteral("sub/links.txt") << QStringLiteral("read-only folder");
    QTest::newRow("file in place of a folder") << QStringLiteral("plain/links.txt") << QStringLiteral("none");
    QTest::newRow("missing folder") << QStringLiteral("missing/links.txt") << QStringLiteral("none");
}

void TestLinkFile::failsAndKeepsExistingFile()
{
    QFETCH(QString, name);
    QFETCH(QString, setup);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    const QByteArray old("old content\r\n");
    QVERIFY(writeTestFile(dir.filePath("plain"), old));

    if (setup == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(name));
        QVERIFY(writeTestFile(path + "/inside.txt", old));
    } else if (setup == "read-only file") {
        QVERIFY(writeTestFile(path, old));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (setup == "read-only folder") {
        if (geteuid() == 0)
            QSKIP("root writes into folders without write permission; the other rows cover failures that bind root too");
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QVERIFY(writeTestFile(path, old));
        QVERIFY(QFile::setPermissions(dir.filePath("sub"), QFile::ReadOwner | QFile::ExeOwner));
    }
    const QStringList before = QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    try {
        writeLinkFile(path, {"new"});
        QFAIL("no failure");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cannot create file ") + path);
    }

    if (setup == "folder")
        QCOMPARE(contentOf(path + "/inside.txt"), old);
    if (setup.startsWith("read-only"))
        QCOMPARE(contentOf(path), old);
    QCOMPARE(contentOf(dir.filePath("plain")), old);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);

    // Let QTemporaryDir clean up.
    QFile::setPermissions(dir.filePath("sub"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_APPLESS_MAIN(TestLinkFile)
#include "tst_linkfile.moc"
