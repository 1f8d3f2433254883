#include "fragment/fragmentmatch.h"

#include <QTest>

#include <unordered_set>

// Whether a #fragment finds its place in a document, the way a browser
// scrolls to it: the document's top, an anchor as written, or decoded; a
// fragment directive (a text fragment) is left out first. A file GitHub
// shows names its places its own way: a rendered Markdown file's headings
// with or without "user-content-" and in any case, a file of code's lines.
class TestFragmentMatch : public QObject
{
    Q_OBJECT

private slots:
    void matchesFragment_data();
    void matchesFragment();
    void matchesByKind_data();
    void matchesByKind();
    void lowerCase_data();
    void lowerCase();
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
    QCOMPARE(fragmentMatches(fragment.toStdString(), FragmentTarget{}, defines), matches);
}

void TestFragmentMatch::matchesByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("fragment");
    QTest::addColumn<bool>("matches");
    const int page = int(FragmentTarget::Kind::Page);
    const int markdown = int(FragmentTarget::Kind::RenderedMarkdown);
    const int code = int(FragmentTarget::Kind::CodeFile);

    // The document defines: installation, über-uns, Raw-Id (raw HTML), café. A file of code has 12 lines.
    QTest::newRow("page: as written") << page << QByteArray("installation") << true;
    QTest::newRow("page: no prefix taken off") << page << QByteArray("user-content-installation") << false;
    QTest::newRow("page: case matters") << page << QByteArray("Installation") << false;

    QTest::newRow("markdown: heading") << markdown << QByteArray("installation") << true;
    QTest::newRow("markdown: with user-content-") << markdown << QByteArray("user-content-installation") << true;
    QTest::newRow("markdown: in another case") << markdown << QByteArray("Installation") << true;
    QTest::newRow("markdown: prefix in another case") << markdown << QByteArray("User-Content-Installation") << true;
    QTest::newRow("markdown: past ASCII, another case") << markdown << QByteArray("Über-Uns") << true;
    QTest::newRow("markdown: past ASCII, encoded") << markdown << QByteArray("%C3%9Cber-uns") << true;
    QTest::newRow("markdown: encoded, with the prefix") << markdown << QByteArray("user-content-caf%C3%A9") << true;
    QTest::newRow("markdown: raw id as written") << markdown << QByteArray("Raw-Id") << true;
    QTest::newRow("markdown: raw id, prefixed") << markdown << QByteArray("user-content-Raw-Id") << true;
    QTest::newRow("markdown: raw id is not folded") << markdown << QByteArray("raw-id") << false;
    QTest::newRow("markdown: prefix alone") << markdown << QByteArray("user-content-") << false;
    QTest::newRow("markdown: prefix twice") << markdown << QByteArray("user-content-user-content-installation") << false;
    QTest::newRow("markdown: missing") << markdown << QByteArray("usage") << false;
    QTest::newRow("markdown: a line is no heading") << markdown << QByteArray("L1") << false;
    QTest::newRow("markdown: the top") << markdown << QByteArray("top") << true;
    QTest::newRow("markdown: empty") << markdown << QByteArray("") << true;
    QTest::newRow("markdown: before a text fragment") << markdown << QByteArray("Installation:~:text=x") << true;

    QTest::newRow("code: a line") << code << QByteArray("L10") << true;
    QTest::newRow("code: the first line") << code << QByteArray("L1") << true;
    QTest::newRow("code: the last line") << code << QByteArray("L12") << true;
    QTest::newRow("code: past the last line") << code << QByteArray("L13") << false;
    QTest::newRow("code: line 0") << code << QByteArray("L0") << false;
    QTest::newRow("code: a range") << code << QByteArray("L10-L12") << true;
    QTest::newRow("code: a range past the end") << code << QByteArray("L10-L20") << false;
    QTest::newRow("code: a range from past the end") << code << QByteArray("L13-L14") << false;
    QTest::newRow("code: a range backwards") << code << QByteArray("L12-L10") << true;
    QTest::newRow("code: leading zeros") << code << QByteArray("L010") << true;
    QTest::newRow("code: lower-case l") << code << QByteArray("l10") << false;
    QTest::newRow("code: no number") << code << QByteArray("L") << false;
    QTest::newRow("code: sign") << code << QByteArray("L+1") << false;
    QTest::newRow("code: range without L") << code << QByteArray("L10-12") << false;
    QTest::newRow("code: open range") << code << QByteArray("L10-") << false;
    QTest::newRow("code: more after the range") << code << QByteArray("L10-L11x") << false;
    QTest::newRow("code: three lines") << code << QByteArray("L1-L2-L3") << false;
    QTest::newRow("code: more after the line") << code << QByteArray("L10x") << false;
    QTest::newRow("code: past 64 bits") << code << QByteArray("L99999999999999999999") << false;
    QTest::newRow("code: a heading is no line") << code << QByteArray("installation") << false;
    QTest::newRow("code: encoded") << code << QByteArray("%4C10") << true;
    QTest::newRow("code: the top") << code << QByteArray("top") << true;
    QTest::newRow("code: empty") << code << QByteArray("") << true;
    QTest::newRow("code: before a text fragment") << code << QByteArray("L3:~:text=x") << true;
}

void TestFragmentMatch::matchesByKind()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, fragment);
    QFETCH(bool, matches);
    const FragmentTarget::Kind targetKind = FragmentTarget::Kind(kind);
    const std::unordered_set<std::string> anchors{"installation", "über-uns", "Raw-Id", "café"};
    const auto defines = [&](std::string_view name) {
        return targetKind != FragmentTarget::Kind::CodeFile && anchors.contains(std::string(name));
    };
    QCOMPARE(fragmentMatches(fragment.toStdString(), FragmentTarget{targetKind, 12}, defines), matches);
}

void TestFragmentMatch::lowerCase_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("lower");
    QTest::newRow("ASCII") << QByteArray("Getting-Started") << QByteArray("getting-started");
    QTest::newRow("past ASCII") << QByteArray("ÜBER") << QByteArray("über");
    QTest::newRow("final sigma") << QByteArray("ΟΔΟΣ") << QByteArray("οδος");
    QTest::newRow("longer in lower case") << QByteArray("İ") << QByteArray("i̇");
    QTest::newRow("no UTF-8 kept") << QByteArray("A\xff") << QByteArray("a\xff");
}

void TestFragmentMatch::lowerCase()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, lower);
    QCOMPARE(QByteArray::fromStdString(lowerCaseName(name.toStdString())), lower);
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
