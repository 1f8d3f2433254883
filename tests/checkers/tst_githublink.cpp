// Which github.com links are routed through GitHub's API, and where: a
// repository, a file or a folder; the ref's slashes tried one segment at a
// time; how a file's #fragment is judged and what its contents name.
#include "checkers/githublink.h"

#include <QTest>

class TstGitHubLink : public QObject
{
    Q_OBJECT

private slots:
    void routes_data();
    void routes();
    void places_data();
    void places();
};

namespace {

constexpr int NotShown = -1;

} // namespace

void TstGitHubLink::routes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("apiUrls"); // one per attempt; empty: not routed
    QTest::addColumn<int>("shownAs");         // FragmentTarget::Kind, or NotShown

    const int markdown = int(FragmentTarget::Kind::RenderedMarkdown);
    const int code = int(FragmentTarget::Kind::CodeFile);
    const QString api = QStringLiteral("https://api.github.com/repos/");
    QTest::newRow("repository") << "https://github.com/octo/kit" << QStringList{api + "octo/kit"} << NotShown;
    QTest::newRow("repository, trailing slash") << "https://github.com/octo/kit/" << QStringList{api + "octo/kit"}
                                                << NotShown;
    QTest::newRow("repository over http") << "http://github.com/octo/kit" << QStringList{api + "octo/kit"} << NotShown;
    QTest::newRow("repository with a query") << "https://github.com/octo/kit?tab=readme" << QStringList{api + "octo/kit"}
                                             << NotShown;
    QTest::newRow("clone address") << "https://github.com/octo/kit.git" << QStringList{api + "octo/kit"} << NotShown;
    QTest::newRow("dots and dashes") << "https://github.com/my-org/kit.js_2" << QStringList{api + "my-org/kit.js_2"}
                                     << NotShown;
    QTest::newRow("file") << "https://github.com/octo/kit/blob/main/src/a.cpp"
                          << QStringList{api + "octo/kit/contents/src/a.cpp?ref=main", api + "octo/kit/contents/a.cpp?ref=main/src"}
                          << code;
    QTest::newRow("file at the top") << "https://github.com/octo/kit/blob/v1.0/a.c"
                                     << QStringList{api + "octo/kit/contents/a.c?ref=v1.0"} << code;
    QTest::newRow("Markdown file") << "https://github.com/octo/kit/blob/main/README.md"
                                   << QStringList{api + "octo/kit/contents/README.md?ref=main"} << markdown;
    QTest::newRow("Markdown, upper-case extension") << "https://github.com/octo/kit/blob/main/NOTES.MARKDOWN"
                                                    << QStringList{api + "octo/kit/contents/NOTES.MARKDOWN?ref=main"}
                                                    << markdown;
    QTest::newRow("Markdown shown plain") << "https://github.com/octo/kit/blob/main/README.md?plain=1"
                                          << QStringList{api + "octo/kit/contents/README.md?ref=main"} << code;
    QTest::newRow("other markup") << "https://github.com/octo/kit/blob/main/README.rst"
                                  << QStringList{api + "octo/kit/contents/README.rst?ref=main"} << NotShown;
    QTest::newRow("other markup shown plain") << "https://github.com/octo/kit/blob/main/README.rst?plain=1"
                                              << QStringList{api + "octo/kit/contents/README.rst?ref=main"} << code;
    QTest::newRow("ref with slashes")
        << "https://github.com/octo/kit/blob/feature/x/docs/a.md"
        << QStringList{api + "octo/kit/contents/x/docs/a.md?ref=feature", api + "octo/kit/contents/docs/a.md?ref=feature/x",
                       api + "octo/kit/contents/a.md?ref=feature/x/docs"}
        << markdown;
    QTest::newRow("attempts end at four")
        << "https://github.com/octo/kit/blob/a/b/c/d/e/f.c"
        << QStringList{api + "octo/kit/contents/b/c/d/e/f.c?ref=a", api + "octo/kit/contents/c/d/e/f.c?ref=a/b",
                       api + "octo/kit/contents/d/e/f.c?ref=a/b/c", api + "octo/kit/contents/e/f.c?ref=a/b/c/d"}
        << code;
    QTest::newRow("ref with + and &") << "https://github.com/octo/kit/blob/a+b&c/x.c"
                                      << QStringList{api + "octo/kit/contents/x.c?ref=a%2Bb%26c"} << code;
    QTest::newRow("encoded path kept") << "https://github.com/octo/kit/blob/main/caf%C3%A9%20x.c"
                                       << QStringList{api + "octo/kit/contents/caf%C3%A9%20x.c?ref=main"} << code;
    QTest::newRow("folder") << "https://github.com/octo/kit/tree/main/docs"
                            << QStringList{api + "octo/kit/contents/docs?ref=main", api + "octo/kit/contents?ref=main/docs"}
                            << NotShown;
    QTest::newRow("folder, trailing slash") << "https://github.com/octo/kit/tree/main/docs/"
                                            << QStringList{api + "octo/kit/contents/docs?ref=main",
                                                           api + "octo/kit/contents?ref=main/docs"}
                                            << NotShown;
    QTest::newRow("a ref's top") << "https://github.com/octo/kit/tree/dev" << QStringList{api + "octo/kit/contents?ref=dev"}
                                 << NotShown;

    // Checked as web pages.
    QTest::newRow("issues") << "https://github.com/octo/kit/issues/12" << QStringList() << NotShown;
    QTest::newRow("pull request") << "https://github.com/octo/kit/pull/3" << QStringList() << NotShown;
    QTest::newRow("wiki") << "https://github.com/octo/kit/wiki" << QStringList() << NotShown;
    QTest::newRow("releases") << "https://github.com/octo/kit/releases/tag/v1" << QStringList() << NotShown;
    QTest::newRow("raw") << "https://github.com/octo/kit/raw/main/a.c" << QStringList() << NotShown;
    QTest::newRow("blob without a path") << "https://github.com/octo/kit/blob/main" << QStringList() << NotShown;
    QTest::newRow("tree without a ref") << "https://github.com/octo/kit/tree" << QStringList() << NotShown;
    QTest::newRow("an account") << "https://github.com/octo" << QStringList() << NotShown;
    QTest::newRow("the top") << "https://github.com/" << QStringList() << NotShown;
    QTest::newRow("GitHub's own page") << "https://github.com/features/actions" << QStringList() << NotShown;
    QTest::newRow("GitHub's own page, any case") << "https://github.com/Orgs/octo" << QStringList() << NotShown;
    QTest::newRow("empty segment") << "https://github.com/octo//kit" << QStringList() << NotShown;
    QTest::newRow("empty segment in a path") << "https://github.com/octo/kit/blob/main//a.c" << QStringList()
                                             << NotShown;
    QTest::newRow("an owner that is no name") << "https://github.com/oc%20to/kit" << QStringList() << NotShown;
    QTest::newRow("dot-dot repository") << "https://github.com/octo/../x" << QStringList() << NotShown;
    QTest::newRow("login in the URL") << "https://me@github.com/octo/kit" << QStringList() << NotShown;
    QTest::newRow("another port") << "https://github.com:8443/octo/kit" << QStringList() << NotShown;
    QTest::newRow("a subdomain") << "https://www.github.com/octo/kit" << QStringList() << NotShown;
    QTest::newRow("the API itself") << "https://api.github.com/repos/octo/kit" << QStringList() << NotShown;
    QTest::newRow("raw files") << "https://raw.githubusercontent.com/octo/kit/main/a.c" << QStringList() << NotShown;
    QTest::newRow("GitHub Enterprise") << "https://github.example.com/octo/kit" << QStringList() << NotShown;
    QTest::newRow("another scheme") << "ftp://github.com/octo/kit" << QStringList() << NotShown;
}

void TstGitHubLink::routes()
{
    QFETCH(QString, url);
    QFETCH(QStringList, apiUrls);
    QFETCH(int, shownAs);
    const std::optional<GitHubLink> link = GitHubLink::of(QUrl(url));
    QCOMPARE(link.has_value(), !apiUrls.isEmpty());
    if (!link)
        return;
    QCOMPARE(link->attempts(), apiUrls.size());
    for (int attempt = 0; attempt < link->attempts(); ++attempt)
        QCOMPARE(QString::fromLatin1(link->apiUrl(attempt).toEncoded()), apiUrls.at(attempt));
    QCOMPARE(link->shownAs() ? int(*link->shownAs()) : NotShown, shownAs);
}

void TstGitHubLink::places_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("names");

    const QByteArray raw("application/vnd.github.raw");
    const QString code = QStringLiteral("https://github.com/o/r/blob/main/a.c");
    const QString markdown = QStringLiteral("https://github.com/o/r/blob/main/README.md");
    QTest::newRow("lines ending in a break") << code << QByteArray("a\nb\nc\n") << raw << true << 3 << QStringList();
    QTest::newRow("last line unended") << code << QByteArray("a\nb\nc") << raw << true << 3 << QStringList();
    QTest::newRow("CR LF") << code << QByteArray("a\r\nb\r\n") << raw << true << 2 << QStringList();
    QTest::newRow("an empty line at the end") << code << QByteArray("a\n\n") << raw << true << 2 << QStringList();
    QTest::newRow("empty file") << code << QByteArray() << raw << true << 0 << QStringList();
    QTest::newRow("binary file") << code << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << raw << false << 0
                                 << QStringList();
    QTest::newRow("a folder's listing") << code << QByteArray("[{\"type\":\"file\"}]")
                                        << QByteArray("application/json; charset=utf-8") << false << 0 << QStringList();
    QTest::newRow("Markdown headings and raw ids")
        << markdown << QByteArray("# Getting Started\n\ntext\n\n## Usage\n\n<a id=\"Raw\"></a>\n\n## Usage\n") << raw
        << true << 0 << QStringList{"Raw", "getting-started", "usage", "usage-1"};
    QTest::newRow("Markdown shown plain") << markdown + "?plain=1" << QByteArray("# Title\nx\n") << raw << true << 2
                                          << QStringList();
    QTest::newRow("other markup") << "https://github.com/o/r/blob/main/README.rst" << QByteArray("Title\n=====\n") << raw
                                  << false << 0 << QStringList();
}

void TstGitHubLink::places()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, known);
    QFETCH(int, lines);
    QFETCH(QStringList, names);
    const std::optional<GitHubLink> link = GitHubLink::of(QUrl(url));
    QVERIFY(link);
    const std::optional<GitHubLink::Places> places = link->placesIn(contents, contentType);
    QCOMPARE(places.has_value(), known);
    if (!places)
        return;
    QCOMPARE(places->target.lineCount, std::uint64_t(lines));
    QStringList found;
    for (const std::string &name : places->names)
        found.append(QString::fromStdString(name));
    found.sort();
    QCOMPARE(found, names);
}

QTEST_APPLESS_MAIN(TstGitHubLink)
#include "tst_githublink.moc"
