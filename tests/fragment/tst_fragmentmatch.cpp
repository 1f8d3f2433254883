#include "fragment/fragmentmatch.h"

#include <QTest>

#include <unordered_set>

// Whether a #fragment finds its place in a document, the way a browser
// scrolls to it: the document's top, an anchor as written, or decoded; a
// fragment directive (a text fragment) is left out first.
class TestFragmentMatch : public QObject
{
    Q_OBJECT

private slots:
    void matchesFragment_data();
    void matchesFragment();
    void decodesFragment_data();
    void decodesFragment();
};

void TestFragmentMatch::matchesFragment_data()
{
    QTest::addColumn<QByteArray>("fragment");
    QTest::addColumn<bool>("matches");

    // The document defines: install, getting-started, café, a b, 100%, Mixed, -, x%zz, 50%25.
    QTest::newRow("empty is the top") << QByteArray("") << true;
    QTest::newRow("top") << QByteArray("top") << true;
    QTest::newRow("top in any case") << QByteArray("ToP") << true;
    QTest::newRow("top percent-encoded") << QByteArray("%74op") << true;
    QTest::newRow("not quite top") << QByteArray("top-") << false;
    QTest::newRow("anchor") << QByteArray("install") << true;
    QTest::newRow("heading anchor") << QByteArray("getting-started") << true;
    QTest::newRow("missing") << QByteArray("uninstall") << false;
    QTest::newRow("case matters") << QByteArray("Install") << false;
    QTest::newRow("case matters, other way") << QByteArray("mixed") << false;
    QTest::newRow("exact case") << QByteArray("Mixed") << true;
    QTest::newRow("UTF-8 as written") << QByteArray("café") << true;
    QTest::newRow("UTF-8 percent-encoded") << QByteArray("caf%C3%A9") << true;
    QTest::newRow("lower-case hex") << QByteArray("caf%c3%a9") << true;
    QTest::newRow("encoded space") << QByteArray("a%20b") << true;
    QTest::newRow("plus is no space") << QByteArray("a+b") << false;
    QTest::newRow("percent sign as written") << QByteArray("100%") << true;
    QTest::newRow("percent sign encoded") << QByteArray("100%25") << true;
    QTest::newRow("lone dash") << QByteArray("-") << true;
    QTest::newRow("malformed escape as written") << QByteArray("x%zz") << true;
    QTest::newRow("decoding to no UTF-8") << QByteArray("caf%E9") << false;
    QTest::newRow("truncated escape") << QByteArray("caf%C") << false;
    QTest::newRow("written with a percent, as defined") << QByteArray("50%25") << true;
    QTest::newRow("text fragment alone: the page") << QByteArray(":~:text=hello") << true;
    QTest::newRow("text fragment, several directives") << QByteArray(":~:text=a&text=b") << true;
    QTest::newRow("name before a text fragment") << QByteArray("install:~:text=x") << true;
    QTest::newRow("missing name before a text fragment") << QByteArray("nope:~:text=install") << false;
    QTest::newRow("encoded name before a text fragment") << QByteArray("caf%C3%A9:~:text=x") << true;
    QTest::newRow("top before a text fragment") << QByteArray("TOP:~:text=x") << true;
    QTest::newRow("encoded delimiter is no directive") << QByteArray("install%3A~%3Atext") << false;
    QTest::newRow("half a delimiter") << QByteArray("install:~text=x") << false;
}

void TestFragmentMatch::matchesFragment()
{
    QFETCH(QByteArray, fragment);
    QFETCH(bool, matches);
    const std::unordered_set<std::string> anchors{
        "install", "getting-started", "café", "a b", "100%", "Mixed", "-", "x%zz", "50%25"};
    const auto defines = [&](std::string_view name) { return anchors.contains(std::string(name)); };
    QCOMPARE(fragmentMatches(fragment.toStdString(), defines), matches);
}

void TestFragmentMatch::decodesFragment_data()
{
    QTest::addColumn<QByteArray>("fragment");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("decoded");

    QTest::newRow("plain") << QByteArray("abc") << true << QByteArray("abc");
    QTest::newRow("escapes") << QByteArray("%41%62%2F") << true << QByteArray("Ab/");
    QTest::newRow("escape at the end") << QByteArray("a%41") << true << QByteArray("aA");
    QTest::newRow("short escape at the end kept") << QByteArray("a%4") << true << QByteArray("a%4");
    QTest::newRow("lone percent kept") << QByteArray("%") << true << QByteArray("%");
    QTest::newRow("not hex kept") << QByteArray("%g0") << true << QByteArray("%g0");
    QTest::newRow("encoded percent decoded once") << QByteArray("%2541") << true << QByteArray("%41");
    QTest::newRow("three-byte character") << QByteArray("%E2%82%AC") << true << QByteArray("€");
    QTest::newRow("four-byte character") << QByteArray("%F0%9F%98%80") << true << QByteArray("😀");
    QTest::newRow("lone continuation byte") << QByteArray("%80") << false << QByteArray();
    QTest::newRow("overlong form") << QByteArray("%C0%AF") << false << QByteArray();
    QTest::newRow("surrogate") << QByteArray("%ED%A0%80") << false << QByteArray();
    QTest::newRow("past U+10FFFF") << QByteArray("%F4%90%80%80") << false << QByteArray();
    QTest::newRow("cut character") << QByteArray("%E2%82") << false << QByteArray();
}

void TestFragmentMatch::decodesFragment()
{
    QFETCH(QByteArray, fragment);
    QFETCH(bool, valid);
    QFETCH(QByteArray, decoded);
    const std::optional<std::string> result = decodeFragment(fragment.toStdString());
    QCOMPARE(result.has_value(), valid);
    if (result)
        QCOMPARE(QByteArray::fromStdString(*result), decoded);
}

QTEST_APPLESS_MAIN(TestFragmentMatch)
#include "tst_fragmentmatch.moc"
