// korvel-check on a real git repository the test makes: its Markdown files
// judged as GitHub shows them (a folder is fine, a root-relative link
// resolves under the work tree's root, nested work trees included, a heading
// with or without user-content- and in any case, a file of code's lines),
// and an HTML page in it still judged by a browser's rules.
#include "core/gitcommand.h"
#include "programrun.h"
#include "testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TstGitHubMarkdown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void judgedAsGitHubShows_data();
    void judgedAsGitHubShows();

private:
    static QString makeRepository(const QString &folder);

    QTemporaryDir m_dir;
    QString m_repository; // canonical
    QMap<QString, QString> m_results; // url: "verdict (detail)", of one run over the repository
};

// Empty, or why git could not make it.
QString TstGitHubMarkdown::makeRepository(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make ") + folder;
    const GitAnswer init = runGit(folder, {QStringLiteral("init"), QStringLiteral("-q")});
    return init.succeeded() ? QString() : init.failure + QString::fromUtf8(init.errorText);
}

void TstGitHubMarkdown::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_repository = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/repository");
    if (!runGit(m_dir.path(), {QStringLiteral("--version")}).ran)
        QSKIP("git is not installed");
    QCOMPARE(makeRepository(m_repository), QString());
    QVERIFY(writeTestFile(m_repository + "/README.md",
                          "[folder](docs)\n"
                          "[as written](docs/b.md#U)\n"
                          "[prefixed](docs/b.md#user-content-u)\n"
                          "[missing heading](docs/b.md#nowhere)\n"
                          "[root-relative](/docs/b.md#usage)\n"
                          "[root-relative, missing](/gone.md)\n"
                          "[lines](src/main.py#L3-L5)\n"
                          "[past the lines](src/main.py#L3-L9)\n"));
    QVERIFY(writeTestFile(m_repository + "/docs/b.md", "# u\n\n## Usage\n"));
    // Below the root: its root-relative link still starts at the root.
    QVERIFY(writeTestFile(m_repository + "/docs/c.md", "[from below](/src/main.py#L1)\n"));
    QVERIFY(writeTestFile(m_repository + "/src/main.py", "1\n2\n3\n4\n5\n"));
    // A work tree inside the work tree: its own root.
    QCOMPARE(makeRepository(m_repository + "/vendor/lib"), QString());
    QVERIFY(writeTestFile(m_repository + "/vendor/lib/README.md", "[nested](/only-here.md)\n"));
    QVERIFY(writeTestFile(m_repository + "/vendor/lib/only-here.md", "here\n"));
    // An HTML page keeps a browser's rules: a folder stands for its
    // index.html, a root-relative link needs --root-dir.
    QVERIFY(writeTestFile(m_repository + "/site/page.html",
                          "<a href=\"../src\">folder</a> <a href=\"/docs/b.md\">root</a>\n"));

    // Files named one by one, run from the repository's root.
    const Run run = runProgram({QStringLiteral("--check-fragments"), QStringLiteral("--format=json"),
                                QStringLiteral("README.md"), QStringLiteral("docs/c.md"),
                                QStringLiteral("vendor/lib/README.md"), QStringLiteral("site/page.html")},
                               {}, m_repository);
    QCOMPARE(run.exitCode, 1);
    const QJsonArray results = QJsonDocument::fromJson(run.out).object().value(u"results").toArray();
    QVERIFY(!results.isEmpty());
    for (const QJsonValue &each : results) {
        const QJsonObject result = each.toObject();
        const QString url = result.value(u"url").toString();
        QVERIFY2(!m_results.contains(url), qPrintable(url));
        const QString detail = result.value(u"detail").toString();
        const QString verdict = result.value(u"verdict").toString();
        m_results.insert(url, detail.isEmpty() ? verdict : verdict + " (" + detail + ")");
    }
    QCOMPARE(m_results.size(), 12); // one a link
}

void TstGitHubMarkdown::judgedAsGitHubShows_data()
{
    QTest::addColumn<QString>("url"); // under the repository, or as written where skipped
    QTest::addColumn<QString>("result");

    QTest::newRow("a folder") << "docs" << "ok";
    QTest::newRow("a heading in another case") << "docs/b.md#U" << "ok";
    QTest::newRow("a heading with user-content-") << "docs/b.md#user-content-u" << "ok";
    QTest::newRow("a missing heading") << "docs/b.md#nowhere" << "broken (fragment #nowhere not found)";
    QTest::newRow("root-relative: under the work tree's root") << "docs/b.md#usage" << "ok";
    QTest::newRow("root-relative, to no file: checked") << "gone.md" << "broken (no such file)";
    QTest::newRow("lines a file of code has") << "src/main.py#L3-L5" << "ok";
    QTest::newRow("lines past its end") << "src/main.py#L3-L9" << "broken (fragment #L3-L9 not found)";
    QTest::newRow("root-relative from below the root") << "src/main.py#L1" << "ok";
    QTest::newRow("root-relative in a nested work tree") << "vendor/lib/only-here.md" << "ok";
    QTest::newRow("an HTML page's folder needs its index.html") << "src" << "broken (no such file)";
    QTest::newRow("an HTML page's root-relative link needs --root-dir")
        << "/docs/b.md" << "skipped (root-relative link; --root-dir says where the site's root is)";
}

void TstGitHubMarkdown::judgedAsGitHubShows()
{
    QFETCH(QString, url);
    QFETCH(QString, result);
    QString key = url;
    if (!url.startsWith(u'/')) {
        const QString path = m_repository + u'/' + url.section(u'#', 0, 0);
        key = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        if (url.contains(u'#'))
            key += u'#' + url.section(u'#', 1);
    }
    QVERIFY2(m_results.contains(key), qPrintable(key + " not among " + QStringList(m_results.keys()).join(u' ')));
    QCOMPARE(m_results.value(key), result);
}

QTEST_GUILESS_MAIN(TstGitHubMarkdown)
#include "tst_githubmarkdown.moc"
