#include "results/shard.h"

#include <QTest>

// Splitting hosts between machines: the K/N argument, the hash every
// machine must agree on, and the host rule built on it.
class TestShard : public QObject
{
    Q_OBJECT

private slots:
    void parsesShard_data();
    void parsesShard();
    void hashesLikeFnv1a64_data();
    void hashesLikeFnv1a64();
    void placesEachHostInOneShard();
    void ignoresHostCase();
};

void TestShard::parsesShard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("error");

    QTest::newRow("first of many") << "1/8" << 1 << 8 << "";
    QTest::newRow("last of many") << "8/8" << 8 << 8 << "";
    QTest::newRow("only one") << "1/1" << 1 << 1 << "";
    QTest::newRow("K past N") << "9/8" << 0 << 0 << "K must be from 1 to 8";
    QTest::newRow("K zero") << "0/8" << 0 << 0 << "K must be from 1 to 8";
    QTest::newRow("N zero") << "0/0" << 0 << 0 << "N must be at least 1";
    QTest::newRow("no slash") << "3" << 0 << 0 << "expected K/N";
    QTest::newRow("negative") << "-1/4" << 0 << 0 << "whole numbers";
    QTest::newRow("words") << "a/b" << 0 << 0 << "whole numbers";
    QTest::newRow("empty K") << "/4" << 0 << 0 << "whole numbers";
    QTest::newRow("two slashes") << "1/2/3" << 0 << 0 << "whole numbers";
    QTest::newRow("too large") << "1/99999999999" << 0 << 0 << "whole numbers";
}

void TestShard::parsesShard()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QString, error);

    QString why;
    const std::optional<Shard> shard = parseShard(text, &why);
    if (error.isEmpty()) {
        QVERIFY2(shard, qPrintable(why));
        QCOMPARE(shard->index, index);
        QCOMPARE(shard->count, count);
    } else {
        QVERIFY(!shard);
        QVERIFY2(why.contains(error), qPrintable(why));
        QVERIFY(why.startsWith(QStringLiteral("--shard ")));
    }
}

// Test vectors from the FNV reference page of Landon Curt Noll
// (http://www.isthe.com/chongo/tech/comp/fnv/, "FNV-1a 64 bit").
void TestShard::hashesLikeFnv1a64_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("hash");

    QTest::newRow("empty is the offset basis") << QByteArray("") << quint64(0xcbf29ce484222325ULL);
    QTest::newRow("a") << QByteArray("a") << quint64(0xaf63dc4c8601ec8cULL);
    QTest::newRow("b") << QByteArray("b") << quint64(0xaf63df4c8601f1a5ULL);
    QTest::newRow("foobar") << QByteArray("foobar") << quint64(0x85944171f73967e8ULL);
}

void TestShard::hashesLikeFnv1a64()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, hash);
    QCOMPARE(fnv1a64(bytes), hash);
}

void TestShard::placesEachHostInOneShard()
{
    const int count = 5;
    for (int n = 0; n < 200; ++n) {
        const QString host = QStringLiteral("host%1.example").arg(n);
        int holders = 0;
        for (int k = 1; k <= count; ++k)
            holders += hostInShard(host, Shard{k, count}) ? 1 : 0;
        QCOMPARE(holders, 1);
    }
}

void TestShard::ignoresHostCase()
{
    // "foobar" hashes to 0x85944171f73967e8, which is 0 modulo 8.
    QVERIFY(hostInShard(u"foobar", Shard{1, 8}));
    QVERIFY(hostInShard(u"FooBar", Shard{1, 8}));
    QVERIFY(!hostInShard(u"FOOBAR", Shard{2, 8}));
}

QTEST_APPLESS_MAIN(TestShard)
#include "tst_shard.moc"
