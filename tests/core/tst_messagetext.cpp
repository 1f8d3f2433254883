#include "core/messagetext.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// How messages show outside text: on one line, and a file's failure in the
// system's words.
class TestMessageText : public QObject
{
    Q_OBJECT

private slots:
    void escaped_data();
    void escaped();
    void fileReasons_data();
    void fileReasons();
};

void TestMessageText::escaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain text as it is") << "docs/*.md" << "docs/*.md";
    QTest::newRow("backslashes and quotes as they are") << "a\\.b 'c'" << "a\\.b 'c'";
    QTest::newRow("non-ASCII as it is") << QStringLiteral("caf\u00e9.md") << QStringLiteral("caf\u00e9.md");
    QTest::newRow("line breaks and tabs") << "a\r\nb\tc" << "a\\r\\nb\\tc";
    QTest::newRow("C1 control characters") << QStringLiteral("a") + QChar(0x9b) + QStringLiteral("2J") + QChar(0x85)
                                           << "a\\u009b2J\\u0085";
    QTest::newRow("other control characters") << QStringLiteral("a\x01") + QChar(0) + QChar(0x7f) << "a\\x01\\x00\\x7f";
}

void TestMessageText::escaped()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(escapedForMessage(text), shown);
    QCOMPARE(quotedForMessage(text), u'\'' + shown + u'\'');
}

void TestMessageText::fileReasons_data()
{
    QTest::addColumn<QString>("name"); // in a temporary folder that holds "folder"
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing.md" << "no such file or directory";
    QTest::newRow("a folder") << "folder" << "it is a folder";
    QTest::newRow("under a file") << "file/x.md" << "not a directory";
}

void TestMessageText::fileReasons()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile plain(dir.filePath(QStringLiteral("file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QFile file(dir.filePath(name));
    QVERIFY(!file.open(QIODevice::ReadOnly));
    QCOMPARE(fileFailureReason(file), reason);
}

QTEST_APPLESS_MAIN(TestMessageText)
#include "tst_messagetext.moc"
