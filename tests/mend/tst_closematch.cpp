// The close-match rule: at most two edits, at most a third of the name's
// length, and only when one name alone fits.
#include "mend/closematch.h"

#include <QTest>

#include <optional>
#include <string>
#include <vector>

class TstCloseMatch : public QObject
{
    Q_OBJECT

private slots:
    void editDistance_data();
    void editDistance();
    void closeMatch_data();
    void closeMatch();
};

void TstCloseMatch::editDistance_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("distance");

    QTest::newRow("the same") << QByteArray("install") << QByteArray("install") << 2 << 0;
    QTest::newRow("one left out") << QByteArray("instalation") << QByteArray("installation") << 2 << 1;
    QTest::newRow("two swapped letters") << QByteArray("sectoin") << QByteArray("section") << 2 << 2;
    QTest::newRow("a substitution") << QByteArray("guid.md") << QByteArray("gide.md") << 2 << 2;
    QTest::newRow("beyond the limit") << QByteArray("abcdef") << QByteArray("uvwxyz") << 2 << 3;
    QTest::newRow("lengths too far apart") << QByteArray("a") << QByteArray("abcd") << 2 << 3;
    QTest::newRow("from nothing") << QByteArray("") << QByteArray("ab") << 2 << 2;
    QTest::newRow("to nothing") << QByteArray("abc") << QByteArray("") << 3 << 3;
    QTest::newRow("edits at both ends") << QByteArray("xbcdefgy") << QByteArray("abcdefgh") << 2 << 2;
    QTest::newRow("an edit at the start only") << QByteArray("bcdefgh") << QByteArray("abcdefgh") << 1 << 1;
    // A code point is one edit, whatever its bytes.
    QTest::newRow("a letter with an accent") << QByteArray("caf\xc3\xa9") << QByteArray("cafe") << 2 << 1;
    QTest::newRow("case counts") << QByteArray("Install") << QByteArray("install") << 2 << 1;
    QTest::newRow("bytes that are no UTF-8") << QByteArray("a\xff") << QByteArray("a\xfe") << 2 << 1;
}

void TstCloseMatch::editDistance()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, limit);
    QFETCH(int, distance);
    QCOMPARE(editDistanceWithin(a.toStdString(), b.toStdString(), limit), distance);
    QCOMPARE(editDistanceWithin(b.toStdString(), a.toStdString(), limit), distance);
}

void TstCloseMatch::closeMatch_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArrayList>("candidates");
    QTest::addColumn<QByteArray>("match"); // empty: none

    const QByteArrayList headings{"installation", "usage", "license", "faq"};
    QTest::newRow("one edit") << QByteArray("instalation") << headings << QByteArray("installation");
    QTest::newRow("two edits") << QByteArray("licnse-") << headings << QByteArray("license");
    QTest::newRow("three edits") << QByteArray("instaltin") << headings << QByteArray();
    QTest::newRow("the name itself is no match") << QByteArray("usage") << headings << QByteArray();
    // Two edits on a name of five are more than a third of it.
    QTest::newRow("more than a third of a short name") << QByteArray("usxgx") << headings << QByteArray();
    QTest::newRow("one edit of a name of three") << QByteArray("fax") << headings << QByteArray("faq");
    QTest::newRow("a third of six") << QByteArray("abcdxx") << QByteArrayList{"abcdef"} << QByteArray("abcdef");
    QTest::newRow("more than a third of five") << QByteArray("abcxx") << QByteArrayList{"abcde"} << QByteArray();
    QTest::newRow("one edit of a name of two") << QByteArray("a") << QByteArrayList{"ab"} << QByteArray();
    QTest::newRow("a tie") << QByteArray("guid.md") << QByteArrayList{"guide.md", "guido.md"} << QByteArray();
    // A nearer name does not settle it: two fit, and either may be meant.
    QTest::newRow("two that fit, one nearer") << QByteArray("setup") << QByteArrayList{"setups", "set-up2"}
                                               << QByteArray();
    QTest::newRow("the same name twice counts once") << QByteArray("instalation")
                                                      << QByteArrayList{"installation", "installation"}
                                                      << QByteArray("installation");
    QTest::newRow("none to choose from") << QByteArray("usage") << QByteArrayList{} << QByteArray();
    QTest::newRow("UTF-8 names") << QByteArray("\xc3\xbc" "bersicht") << QByteArrayList{"\xc3\xbc" "bersichten", "index"}
                                 << QByteArray("\xc3\xbc" "bersichten");
    QTest::newRow("a far longer name") << QByteArray("ab") << QByteArrayList{QByteArray(5000, 'a')} << QByteArray();
    // Bounded work on names from outside.
    QTest::newRow("a long name") << QByteArray(256, 'a') + "b" << QByteArrayList{QByteArray(256, 'a')}
                                 << QByteArray();
    QTest::newRow("the longest name") << QByteArray(255, 'a') + "b" << QByteArrayList{QByteArray(256, 'a')}
                                      << QByteArray(256, 'a');
    QByteArrayList many{"installation"};
    for (int i = 0; many.size() < 10001; ++i)
        many.append("n" + QByteArray::number(i));
    QTest::newRow("too many names") << QByteArray("instalation") << many << QByteArray();
    many.removeLast();
    QTest::newRow("as many names as looked at") << QByteArray("instalation") << many << QByteArray("installation");
}

void TstCloseMatch::closeMatch()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArrayList, candidates);
    QFETCH(QByteArray, match);
    std::vector<std::string> names;
    for (const QByteArray &candidate : candidates)
        names.push_back(candidate.toStdString());
    const std::optional<std::string> found = ::closeMatch(written.toStdString(), names);
    QCOMPARE(found.has_value(), !match.isEmpty());
    if (found)
        QCOMPARE(QByteArray::fromStdString(*found), match);
}

QTEST_APPLESS_MAIN(TstCloseMatch)
#include "tst_closematch.moc"
