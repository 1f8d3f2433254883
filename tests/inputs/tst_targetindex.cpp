// The run's URLs by key as the reading threads add them at once: each key
// gets one index however many threads bring it, the indexes have no gaps,
// an address is made once, and keys looked up or added together come out as
// one by one. And the memo of links one thread keeps for a folder: what was
// added is found until it is cleared, through growth.
#include "inputs/linkmemo.h"
#include "core/parallelfor.h"
#include "inputs/targetindex.h"

#include <QTest>

#include <atomic>
#include <set>

class TstTargetIndex : public QObject
{
    Q_OBJECT

private slots:
    void keysFromManyThreads();
    void addressesFromManyThreads();
    void keysOfEveryWidth_data();
    void keysOfEveryWidth();
    void memo_data();
    void memo();
};

void TstTargetIndex::keysFromManyThreads()
{
    // Keys that share long beginnings, as a site's URLs do; each one brought
    // four times, from whichever thread takes it.
    constexpr int Keys = 20000;
    const auto keyOf = [](int k) { return QStringLiteral("file:///site/s/%1/page.html#sec-%2").arg(k % 200).arg(k); };
    TargetIndex index;
    std::vector<std::atomic<int>> indexOf(Keys);
    for (auto &each : indexOf)
        each = -1;
    std::atomic<int> added{0};
    std::atomic<int> disagreements{0};
    parallelFor(4 * Keys, [&](std::size_t i, std::size_t) {
        const int k = int(i % Keys);
        const TargetIndex::Found found = index.findOrAdd(keyOf(k));
        if (found.added)
            ++added;
        int expected = -1;
        if (!indexOf[k].compare_exchange_strong(expected, found.index) && expected != found.index)
            ++disagreements;
    });
    QCOMPARE(disagreements.load(), 0);
    QCOMPARE(added.load(), Keys);
    QCOMPARE(index.size(), Keys);
    std::set<int> given;
    for (int k = 0; k < Keys; ++k) {
        given.insert(indexOf[k]);
        QCOMPARE(index.value(keyOf(k)), indexOf[k].load());
    }
    QCOMPARE(int(given.size()), Keys);
    QCOMPARE(*given.begin(), 0);
    QCOMPARE(*given.rbegin(), Keys - 1);
    QCOMPARE(index.value(QStringLiteral("file:///site/s/0/page.html")), -1); // a key's beginning is no key
    QCOMPARE(index.value(QString()), -1);
}

void TstTargetIndex::keysOfEveryWidth_data()
{
    // Keys are kept one byte a character when Latin-1 holds them all, two
    // otherwise; odd sizes of the first kind put the next key's start on an
    // odd byte.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("notKeys");
    const QString latin1 = QString::fromUtf8("http://h/caf\u00e9");
    const QString wide = QString::fromUtf8("http://h/\u0101");
    const QString emoji = QString::fromUtf8("http://h/\U0001F600");
    QTest::newRow("ASCII then UTF-16 at an odd byte")
        << QStringList{QStringLiteral("abc"), wide, QStringLiteral("x"), emoji}
        << QStringList{QStringLiteral("ab"), QStringLiteral("http://h/a"), QString::fromUtf8("http://h/\u0100")};
    QTest::newRow("Latin-1 beside UTF-16 of the same length")
        << QStringList{latin1, QString::fromUtf8("http://h/caf\u0113")}
        << QStringList{QStringLiteral("http://h/cafe"), QString::fromUtf8("http://h/caf\u00e8")};
    QTest::newRow("the empty key") << QStringList{QString(), QStringLiteral("a")} << QStringList{QStringLiteral(" ")};
}

void TstTargetIndex::keysOfEveryWidth()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, notKeys);
    TargetIndex index;
    // Enough keys of the row's kinds that the shards' tables and blocks grow.
    QStringList all;
    for (int round = 0; round < 3000; ++round)
        for (const QString &key : keys)
            all.append(key + QString::number(round));
    all += keys;
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(index.findOrAdd(all[i]).index, i);
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(index.value(all[i]), i);
        QCOMPARE(index.findOrAdd(all[i]).added, false);
    }
    for (const QString &key : notKeys)
        QCOMPARE(index.value(key), -1);
    // Looked up together, keys and others mixed, in groups of every fill.
    const QStringList mixed = notKeys + all + notKeys;
    std::vector<int> found(std::size_t(mixed.size()), -2);
    index.values(std::span<const QString>(mixed.constData(), std::size_t(mixed.size())), found);
    for (qsizetype i = 0; i < mixed.size(); ++i)
        QCOMPARE(found[std::size_t(i)], index.value(mixed[i]));

    // Added together, each key twice in a row: the second finds the first.
    TargetIndex together;
    std::vector<QStringView> twice;
    for (const QString &key : std::as_const(all))
        twice.insert(twice.end(), 2, QStringView(key));
    std::vector<TargetIndex::Found> given(twice.size(), {-2, false});
    together.findOrAdd(twice, given);
    for (qsizetype i = 0; i < all.size(); ++i) {
        QCOMPARE(given[std::size_t(2 * i)].index, int(i));
        QVERIFY(given[std::size_t(2 * i)].added);
        QCOMPARE(given[std::size_t(2 * i + 1)].index, int(i));
        QVERIFY(!given[std::size_t(2 * i + 1)].added);
    }
    QCOMPARE(together.size(), int(all.size()));
}

void TstTargetIndex::addressesFromManyThreads()
{
    constexpr int Addresses = 5000;
    TargetIndex index;
    std::atomic<int> made{0};
    std::vector<std::atomic<int>> idOf(Addresses);
    for (auto &each : idOf)
        each = -1;
    std::atomic<int> wrong{0};
    parallelFor(3 * Addresses, [&](std::size_t i, std::size_t) {
        const int a = int(i % Addresses);
        const QString text = QStringLiteral("https://example.com/doc/%1").arg(a);
        const TargetIndex::Address address = index.address(text, [&] {
            ++made;
            return TargetIndex::Address{text, QUrl(text)};
        });
        int expected = -1;
        if (address.text != text || address.url != QUrl(text)
            || (!idOf[a].compare_exchange_strong(expected, address.id) && expected != address.id))
            ++wrong;
    });
    QCOMPARE(wrong.load(), 0);
    QCOMPARE(made.load(), Addresses);
    QCOMPARE(index.addressCount(), Addresses);
    std::set<int> ids;
    for (const auto &id : idOf)
        ids.insert(id);
    QCOMPARE(int(ids.size()), Addresses);
    QCOMPARE(*ids.rbegin(), Addresses - 1);
}

void TstTargetIndex::memo_data()
{
    QTest::addColumn<int>("links"); // "l0", "l1", ... added with index 10 * n
    QTest::addColumn<bool>("cleared");
    QTest::newRow("a few") << 3 << false;
    QTest::newRow("grown many times") << 40000 << false;
    QTest::newRow("cleared, small") << 50 << true;
    QTest::newRow("cleared, large") << 40000 << true;
}

void TstTargetIndex::memo()
{
    QFETCH(int, links);
    QFETCH(bool, cleared);
    LinkMemo memo;
    std::vector<std::string> written;
    for (int n = 0; n < links; ++n)
        written.push_back("../" + std::to_string(n) + ".html");
    for (int n = 0; n < links; ++n)
        memo.add(written[std::size_t(n)], 10 * n);
    QCOMPARE(int(memo.size()), links);
    if (cleared) {
        memo.clear();
        QCOMPARE(int(memo.size()), 0);
        memo.add("../1.html#x", 7); // used again after clearing
    }
    for (int n = 0; n < links; ++n)
        QCOMPARE(memo.find(written[std::size_t(n)]), cleared ? -1 : 10 * n);
    QCOMPARE(memo.find("../1.html#x"), cleared ? 7 : -1);
    QCOMPARE(memo.find("../1.htm"), -1); // a beginning of a link is not it
}

QTEST_GUILESS_MAIN(TstTargetIndex)
#include "tst_targetindex.moc"
