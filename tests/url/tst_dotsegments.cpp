#include "url/dotsegments.h"

#include <QTest>
#include <QUrl>

#include <string_view>

// "." and ".." segments, by the one function that removes them: a folder
// and a relative path (the fast ways of resolving a local document's and a
// crawled page's plain links), and a whole path (the normal form). The
// examples of RFC 3986 section 5.4 are the answer from outside; QUrl's
// resolution, which the fast ways must match, is held to them too.
class TestDotSegments : public QObject
{
    Q_OBJECT

private slots:
    void rfcExamples_data();
    void rfcExamples();
    void folderAndPath_data();
    void folderAndPath();
    void wholePaths_data();
    void wholePaths();
    void findsDotSegments_data();
    void findsDotSegments();
    void agreesWithRfcSteps();
    void agreesWithResolution();
    void keepsItsMemory();
};

namespace {

const QString RfcBase = QStringLiteral("http://a/b/c/d;p?q");
const QString RfcRoot = QStringLiteral("http://a/");
const QString RfcFolder = QStringLiteral("http://a/b/c/");

QString written(QStringView folder, qsizetype floor, const QByteArray &path)
{
    QString out;
    writeWithoutDotSegments(out, folder, floor, std::string_view(path.constData(), std::size_t(path.size())));
    return out;
}

// RFC 3986 section 5.2.4 transcribed step by step (the loop of its steps A
// to E over an input and an output buffer), to hold the one function to.
QString rfcSteps(QString input)
{
    QString output;
    const auto dropLastSegment = [&output] { output.truncate(std::max<qsizetype>(output.lastIndexOf(u'/'), 0)); };
    while (!input.isEmpty()) {
        if (input.startsWith(u"../"))
            input.remove(0, 3);
        else if (input.startsWith(u"./"))
            input.remove(0, 2);
        else if (input.startsWith(u"/./"))
            input.remove(0, 2);
        else if (input == u"/.")
            input = QStringLiteral("/");
        else if (input.startsWith(u"/../")) {
            input.remove(0, 3);
            dropLastSegment();
        } else if (input == u"/..") {
            input = QStringLiteral("/");
            dropLastSegment();
        } else if (input == u"." || input == u"..")
            input.clear();
        else {
            qsizetype end = input.indexOf(u'/', 1);
            if (end < 0)
                end = input.size();
            output += input.first(end);
            input.remove(0, end);
        }
    }
    return output;
}

// Every path of up to `length` characters of "a", "." and "/".
QStringList allPaths(int length)
{
    QStringList paths{QString()};
    QStringList last{QString()};
    for (int k = 0; k < length; ++k) {
        QStringList longer;
        for (const QString &path : std::as_const(last))
            for (const char16_t c : {u'a', u'.', u'/'})
                longer.append(path + QChar(c));
        paths += longer;
        last = longer;
    }
    return paths;
}

} // namespace

// The references of RFC 3986 sections 5.4.1 and 5.4.2 that are paths alone
// (no scheme, authority, query or fragment), against its base
// "http://a/b/c/d;p?q".
void TestDotSegments::rfcExamples_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<QString>("target");

    QTest::newRow("normal: g") << QByteArray("g") << "http://a/b/c/g";
    QTest::newRow("normal: ./g") << QByteArray("./g") << "http://a/b/c/g";
    QTest::newRow("normal: g/") << QByteArray("g/") << "http://a/b/c/g/";
    QTest::newRow("normal: /g") << QByteArray("/g") << "http://a/g";
    QTest::newRow("normal: ;x") << QByteArray(";x") << "http://a/b/c/;x";
    QTest::newRow("normal: g;x") << QByteArray("g;x") << "http://a/b/c/g;x";
    QTest::newRow("normal: .") << QByteArray(".") << "http://a/b/c/";
    QTest::newRow("normal: ./") << QByteArray("./") << "http://a/b/c/";
    QTest::newRow("normal: ..") << QByteArray("..") << "http://a/b/";
    QTest::newRow("normal: ../") << QByteArray("../") << "http://a/b/";
    QTest::newRow("normal: ../g") << QByteArray("../g") << "http://a/b/g";
    QTest::newRow("normal: ../..") << QByteArray("../..") << "http://a/";
    QTest::newRow("normal: ../../") << QByteArray("../../") << "http://a/";
    QTest::newRow("normal: ../../g") << QByteArray("../../g") << "http://a/g";
    QTest::newRow("abnormal: ../../../g") << QByteArray("../../../g") << "http://a/g";
    QTest::newRow("abnormal: ../../../../g") << QByteArray("../../../../g") << "http://a/g";
    QTest::newRow("abnormal: /./g") << QByteArray("/./g") << "http://a/g";
    QTest::newRow("abnormal: /../g") << QByteArray("/../g") << "http://a/g";
    QTest::newRow("abnormal: g.") << QByteArray("g.") << "http://a/b/c/g.";
    QTest::newRow("abnormal: .g") << QByteArray(".g") << "http://a/b/c/.g";
    QTest::newRow("abnormal: g..") << QByteArray("g..") << "http://a/b/c/g..";
    QTest::newRow("abnormal: ..g") << QByteArray("..g") << "http://a/b/c/..g";
    QTest::newRow("abnormal: ./../g") << QByteArray("./../g") << "http://a/b/g";
    QTest::newRow("abnormal: ./g/.") << QByteArray("./g/.") << "http://a/b/c/g/";
    QTest::newRow("abnormal: g/./h") << QByteArray("g/./h") << "http://a/b/c/g/h";
    QTest::newRow("abnormal: g/../h") << QByteArray("g/../h") << "http://a/b/c/h";
    QTest::newRow("abnormal: g;x=1/./y") << QByteArray("g;x=1/./y") << "http://a/b/c/g;x=1/y";
    QTest::newRow("abnormal: g;x=1/../y") << QByteArray("g;x=1/../y") << "http://a/b/c/y";
}

void TestDotSegments::rfcExamples()
{
    QFETCH(QByteArray, reference);
    QFETCH(QString, target);

    // The way of the fast paths: the base's folder, or its root for a path
    // from "/", never above the root.
    const bool fromRoot = reference.startsWith('/');
    QCOMPARE(written(fromRoot ? RfcRoot : RfcFolder, RfcRoot.size(), fromRoot ? reference.mid(1) : reference),
             target);
    // The way of the normal form: the merged path at once.
    const QString merged = QString::fromLatin1(fromRoot ? reference : "/b/c/" + reference);
    QCOMPARE(removeDotSegments(merged), QUrl(target).path());
    // And the full resolution, which the fast paths stand in for.
    QCOMPARE(QUrl(RfcBase).resolved(QUrl(QString::fromLatin1(reference))).toString(), target);
}

// The fast paths' own edges: the floor, a final "." or "..", empty segments.
void TestDotSegments::folderAndPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("floor");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("result");

    const QString web = QStringLiteral("http://h:8080/a/b/");
    const int webRoot = int(QStringLiteral("http://h:8080/").size());
    const QString file = QStringLiteral("file:///srv/site/p/");
    const int fileRoot = int(QStringLiteral("file:///").size());

    QTest::newRow("plain name") << web << webRoot << QByteArray("x.html") << "http://h:8080/a/b/x.html";
    QTest::newRow("empty path: the folder") << web << webRoot << QByteArray() << web;
    QTest::newRow("above the root stays at it") << web << webRoot << QByteArray("../../../../x") << "http://h:8080/x";
    QTest::newRow("up to the root exactly") << web << webRoot << QByteArray("../../x") << "http://h:8080/x";
    QTest::newRow("final .. at the root") << QStringLiteral("http://h:8080/") << webRoot << QByteArray("..")
                                          << "http://h:8080/";
    QTest::newRow("a higher floor") << file << int(QStringLiteral("file:///srv/site/").size())
                                    << QByteArray("../../../x") << "file:///srv/site/x";
    QTest::newRow("file root") << file << fileRoot << QByteArray("../../../../x") << "file:///x";
    QTest::newRow("final dot") << web << webRoot << QByteArray("c/.") << "http://h:8080/a/b/c/";
    QTest::newRow("lone dot") << web << webRoot << QByteArray(".") << web;
    QTest::newRow("final dot-dot") << web << webRoot << QByteArray("c/d/..") << "http://h:8080/a/b/c/";
    QTest::newRow("lone dot-dot") << web << webRoot << QByteArray("..") << "http://h:8080/a/";
    QTest::newRow("trailing slash") << web << webRoot << QByteArray("c/") << "http://h:8080/a/b/c/";
    QTest::newRow("empty segments kept") << web << webRoot << QByteArray("c//d///e") << "http://h:8080/a/b/c//d///e";
    QTest::newRow("dot-dot drops an empty segment") << web << webRoot << QByteArray("c//..")
                                                    << "http://h:8080/a/b/c/";
    QTest::newRow("dots inside names kept") << web << webRoot << QByteArray("..c/.d/e../f.")
                                            << "http://h:8080/a/b/..c/.d/e../f.";
    QTest::newRow("dot segments in a row") << web << webRoot << QByteArray("./.././c/./../d")
                                           << "http://h:8080/a/d";
}

void TestDotSegments::folderAndPath()
{
    QFETCH(QString, folder);
    QFETCH(int, floor);
    QFETCH(QByteArray, path);
    QFETCH(QString, result);
    QCOMPARE(written(folder, floor, path), result);
    // A path of UTF-16 (a URL's) goes the same way as one of bytes (a link's).
    QString out;
    writeWithoutDotSegments(out, folder, floor, QString::fromLatin1(path));
    QCOMPARE(out, result);
}

// A whole path, absolute or not: what the steps of section 5.2.4 give,
// a relative one's quirks included.
void TestDotSegments::wholePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");

    QTest::newRow("RFC 3986 5.2.4 first example") << "/a/b/c/./../../g" << "/a/g";
    QTest::newRow("RFC 3986 5.2.4 second example") << "mid/content=5/../6" << "mid/6";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("root, dot") << "/." << "/";
    QTest::newRow("root, dot-dot") << "/.." << "/";
    QTest::newRow("above the root") << "/a/../../b" << "/b";
    QTest::newRow("final dot-dot") << "/a/b/.." << "/a/";
    QTest::newRow("empty first segment") << "//a/.." << "//";
    QTest::newRow("encoded, left as it is") << "/a/%2E%2E/b" << "/a/%2E%2E/b";
    QTest::newRow("relative: leading dot-dots go") << "../../a" << "a";
    QTest::newRow("relative: dot then dot-dot") << "./../a" << "a";
    QTest::newRow("relative: only dot-dots") << "../.." << "";
    QTest::newRow("relative: final dot") << "a/." << "a/";
    QTest::newRow("relative: its first segment dropped") << "a/../b" << "/b";
    QTest::newRow("relative: nothing left") << "a/.." << "/";
    QTest::newRow("relative: below its first segment") << "a/../../b" << "/b";
}

void TestDotSegments::wholePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, result);
    QCOMPARE(removeDotSegments(path), result);
    QCOMPARE(rfcSteps(path), result);
}

void TestDotSegments::findsDotSegments_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("has");

    QTest::newRow("none") << "file:///site/s/012/" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("root") << "/" << false;
    QTest::newRow("a dot segment") << "file:///site/./s/" << true;
    QTest::newRow("a dot-dot segment") << "file:///site/../s/" << true;
    QTest::newRow("a final dot") << "/a/." << true;
    QTest::newRow("a final dot-dot") << "/a/.." << true;
    QTest::newRow("a leading dot") << "./a" << true;
    QTest::newRow("a lone dot-dot") << ".." << true;
    QTest::newRow("dots in names") << "/.a/a./..a/a../.../" << false;
    QTest::newRow("empty segments") << "//a//" << false;
}

void TestDotSegments::findsDotSegments()
{
    QFETCH(QString, path);
    QFETCH(bool, has);
    QCOMPARE(hasDotSegments(path), has);
    // Exactly those that removing them changes.
    if (path.startsWith(u'/') || path.isEmpty())
        QCOMPARE(removeDotSegments(path) != path, has);
}

void TestDotSegments::agreesWithRfcSteps()
{
    for (const QString &path : allPaths(8)) {
        QCOMPARE(removeDotSegments(path), rfcSteps(path));
        if (path.startsWith(u'/'))
            QCOMPARE(hasDotSegments(path), rfcSteps(path) != path);
    }
}

// What the fast paths are used for: a plain relative link resolved against
// a page in a folder, exactly as QUrl resolves it.
void TestDotSegments::agreesWithResolution()
{
    const QUrl page(QStringLiteral("http://h/x/y/p.html"));
    const QString root = QStringLiteral("http://h/");
    const QString folder = QStringLiteral("http://h/x/y/");
    for (const QString &link : allPaths(8)) {
        if (link.isEmpty() || link.startsWith(u"//"))
            continue; // the page itself; a host
        const bool fromRoot = link.startsWith(u'/');
        QString out;
        writeWithoutDotSegments(out, fromRoot ? root : folder, root.size(), QStringView(link).sliced(fromRoot ? 1 : 0));
        QCOMPARE(out, page.resolved(QUrl(link)).toString(QUrl::FullyEncoded));
    }
}

// Written in place: a shorter result after a longer one takes no new memory
// and leaves nothing of the longer one.
void TestDotSegments::keepsItsMemory()
{
    QString out;
    writeWithoutDotSegments(out, u"http://h/a/b/", 9, std::string_view("c/d/e/f/g/h.html"));
    const QChar *memory = out.constData();
    writeWithoutDotSegments(out, u"http://h/a/b/", 9, std::string_view("../x"));
    QCOMPARE(out, QStringLiteral("http://h/a/x"));
    QCOMPARE(out.constData(), memory);
}

QTEST_APPLESS_MAIN(TestDotSegments)
#include "tst_dotsegments.moc"
