// Which documents a folder or glob gives when the user's rules leave some
// out: what git ignores in a real repository made here (nested .gitignore
// files, .git/info/exclude, the global excludes file, a repository inside
// another), --no-ignore, and --exclude-path globs.
#include "inputs/folderwalk.h"
#include "inputs/inputcollector.h"
#include "inputs/inputfilter.h"
#include "inputs/urlignorefile.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

} // namespace

class TstIgnoredInputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void leftOut_data();
    void leftOut();
    void pathGlobs_data();
    void pathGlobs();
    void urlIgnoreFile_data();
    void urlIgnoreFile();

private:
    QTemporaryDir m_dir;
};

void TstIgnoredInputs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString root = m_dir.path();
    // git reads the global excludes file from here, and no configuration
    // of the machine's.
    qputenv("HOME", (root + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/home/.config").toUtf8());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    QVERIFY(writeTestFile(root + "/home/.config/git/ignore", "*.bak.md\n"));
    const QString repo = root + "/repo";
    QVERIFY(QDir().mkpath(repo));
    QVERIFY(git(repo, {"init", "-q"}));
    QVERIFY(writeTestFile(repo + "/.gitignore", "node_modules/\n*.draft.md\n"));
    QVERIFY(writeTestFile(repo + "/.git/info/exclude", "local.md\n"));
    QVERIFY(writeTestFile(repo + "/docs/.gitignore", "generated/\n"));
    for (const char *name : {"README.md", "notes.draft.md", "local.md", "x.bak.md", "node_modules/p/README.md",
                             "node_modules/q/deep/index.html", "docs/a.md", "docs/generated/g.html",
                             "docs/kept.draft.md", "vendor/v.md", "sub/s.md", "sub/out/o.md"})
        QVERIFY(writeTestFile(repo + u'/' + QLatin1StringView(name), "x"));
    // A tracked file is never ignored, whatever the rules say.
    QVERIFY(git(repo, {"add", "-f", "docs/kept.draft.md"}));
    // A repository inside the first keeps its own rules, not the outer's.
    QVERIFY(git(repo + "/sub", {"init", "-q"}));
    QVERIFY(writeTestFile(repo + "/sub/.gitignore", "out/\n"));
    // Outside any work tree nothing is ignored.
    QVERIFY(writeTestFile(root + "/plain/node_modules/x.md", "x"));
    QVERIFY(writeTestFile(root + "/plain/a.md", "x"));
}

void TstIgnoredInputs::leftOut_data()
{
    QTest::addColumn<QStringList>("arguments"); // from the folder that holds repo/ and plain/
    QTest::addColumn<bool>("honourGit");
    QTest::addColumn<QStringList>("excludePaths");
    QTest::addColumn<bool>("withoutGit"); // PATH holds no git
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QStringList>("warnings");

    const QStringList everything{"repo/README.md",
                                 "repo/docs/a.md",
                                 "repo/docs/generated/g.html",
                                 "repo/docs/kept.draft.md",
                                 "repo/local.md",
                                 "repo/node_modules/p/README.md",
                                 "repo/node_modules/q/deep/index.html",
                                 "repo/notes.draft.md",
                                 "repo/sub/out/o.md",
                                 "repo/sub/s.md",
                                 "repo/vendor/v.md",
                                 "repo/x.bak.md"};
    const QStringList honoured{"repo/README.md", "repo/docs/a.md", "repo/docs/kept.draft.md", "repo/sub/s.md",
                               "repo/vendor/v.md"};
    QTest::newRow("a folder: every kind of ignore file") << QStringList{"repo"} << true << QStringList() << false
                                                         << honoured << QStringList();
    QTest::newRow("--no-ignore") << QStringList{"repo"} << false << QStringList() << false << everything
                                 << QStringList();
    QTest::newRow("without git nothing is ignored") << QStringList{"repo"} << true << QStringList() << true
                                                    << everything << QStringList();
    QTest::newRow("a folder below the top, under the top's rules")
        << QStringList{"repo/docs"} << true << QStringList() << false
        << QStringList{"repo/docs/a.md", "repo/docs/kept.draft.md"} << QStringList();
    QTest::newRow("a glob") << QStringList{"repo/**/*.md"} << true << QStringList() << false
                            << QStringList{"repo/README.md", "repo/docs/a.md", "repo/docs/kept.draft.md",
                                           "repo/sub/s.md", "repo/vendor/v.md"}
                            << QStringList();
    QTest::newRow("a glob's matched folder is walked under the rules")
        << QStringList{"repo/*"} << true << QStringList() << false
        << QStringList{"repo/README.md", "repo/docs/a.md", "repo/docs/kept.draft.md", "repo/sub/s.md",
                       "repo/vendor/v.md"}
        << QStringList();
    QTest::newRow("a file named itself is checked though ignored")
        << QStringList{"repo/notes.draft.md", "repo/node_modules/p/README.md"} << true << QStringList() << false
        << QStringList{"repo/node_modules/p/README.md", "repo/notes.draft.md"} << QStringList();
    QTest::newRow("a folder named itself is checked though ignored")
        << QStringList{"repo/node_modules"} << true << QStringList() << false
        << QStringList{"repo/node_modules/p/README.md", "repo/node_modules/q/deep/index.html"} << QStringList();
    QTest::newRow("a work tree inside a folder outside one")
        << QStringList{"."} << true << QStringList() << false
        << QStringList{"./plain/a.md", "./plain/node_modules/x.md", "./repo/README.md", "./repo/docs/a.md",
                       "./repo/docs/kept.draft.md", "./repo/sub/s.md", "./repo/vendor/v.md"}
        << QStringList();
    QTest::newRow("outside a work tree") << QStringList{"plain"} << true << QStringList() << false
                                         << QStringList{"plain/a.md", "plain/node_modules/x.md"} << QStringList();
    QTest::newRow("--exclude-path: a name at any depth")
        << QStringList{"repo"} << true << QStringList{"vendor", "*.md"} << false << QStringList() << QStringList{
               "nothing to check in 'repo': .gitignore or --exclude-path leaves out all it holds (--no-ignore "
               "checks what git ignores)"};
    QTest::newRow("--exclude-path: a path from the current folder")
        << QStringList{"repo"} << true << QStringList{"repo/docs/**", "./repo/sub"} << false
        << QStringList{"repo/README.md", "repo/vendor/v.md"} << QStringList();
    QTest::newRow("--exclude-path with --no-ignore")
        << QStringList{"repo"} << false << QStringList{"node_modules", "repo/*.md"} << false
        << QStringList{"repo/docs/a.md", "repo/docs/generated/g.html", "repo/docs/kept.draft.md",
                       "repo/sub/out/o.md", "repo/sub/s.md", "repo/vendor/v.md"}
        << QStringList();
    QTest::newRow("--exclude-path: a file named itself too")
        << QStringList{"repo/README.md", "repo/docs/a.md"} << true << QStringList{"README.md"} << false
        << QStringList{"repo/docs/a.md"} << QStringList();
    QTest::newRow("--exclude-path in a glob")
        << QStringList{"repo/**/*.md"} << true << QStringList{"docs"} << false
        << QStringList{"repo/README.md", "repo/sub/s.md", "repo/vendor/v.md"} << QStringList();
}

void TstIgnoredInputs::leftOut()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, honourGit);
    QFETCH(QStringList, excludePaths);
    QFETCH(bool, withoutGit);
    QFETCH(QStringList, documents);
    QFETCH(QStringList, warnings);
    QList<InputArgument> inputs;
    for (const QString &argument : arguments)
        inputs.append({InputArgument::Kind::Url, argument});
    const QByteArray path = qgetenv("PATH");
    if (withoutGit)
        qputenv("PATH", (m_dir.path() + "/home").toUtf8());
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    InputFilter filter(honourGit, excludePaths);
    const CollectedInputs got = collectInputs(inputs, filter);
    QDir::setCurrent(before);
    qputenv("PATH", path);
    QCOMPARE(got.error, QString());
    QStringList found;
    for (const CollectedInput &input : got.inputs)
        found += input.text;
    found.sort();
    QCOMPARE(found, documents);
    QCOMPARE(got.warnings, warnings);
}

void TstIgnoredInputs::pathGlobs_data()
{
    QTest::addColumn<QString>("glob");
    QTest::addColumn<QString>("path"); // relative to the current folder
    QTest::addColumn<bool>("matches");

    QTest::newRow("a name at any depth") << "node_modules" << "a/node_modules/b/c.md" << true;
    QTest::newRow("a name is a whole part") << "node_modules" << "a/node_modules2/c.md" << false;
    QTest::newRow("a wildcard name") << "*.draft.md" << "docs/x.draft.md" << true;
    QTest::newRow("a path from here") << "docs/old" << "docs/old/a.md" << true;
    QTest::newRow("a path from here, not deeper") << "docs/old" << "x/docs/old/a.md" << false;
    QTest::newRow("* stays in its part") << "docs/*.md" << "docs/a/b.md" << false;
    QTest::newRow("** spans folders") << "docs/**/b.md" << "docs/a/c/b.md" << true;
    QTest::newRow("**/ also no folder") << "docs/**/b.md" << "docs/b.md" << true;
    QTest::newRow("a leading **") << "**/gen/*.html" << "a/b/gen/x.html" << true;
    QTest::newRow("brackets") << "[ab].md" << "b.md" << true;
    QTest::newRow("negated brackets") << "[!ab].md" << "b.md" << false;
    QTest::newRow("an unclosed bracket is itself") << "a[.md" << "a[.md" << true;
    QTest::newRow("other regex characters are themselves") << "a+(b).md" << "a+(b).md" << true;
    QTest::newRow("a leading ./") << "./docs/*.md" << "docs/a.md" << true;
}

void TstIgnoredInputs::pathGlobs()
{
    QFETCH(QString, glob);
    QFETCH(QString, path);
    QFETCH(bool, matches);
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    const InputFilter filter(false, {glob});
    const bool relative = filter.excludes(path);
    const bool absolute = filter.excludes(m_dir.path() + u'/' + path);
    QDir::setCurrent(before);
    QCOMPARE(relative, matches);
    QCOMPARE(absolute, matches);
}

void TstIgnoredInputs::urlIgnoreFile_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: no file; "folder": a folder of that name
    QTest::addColumn<QStringList>("patterns"); // "line:pattern"
    QTest::addColumn<QString>("error");

    QTest::newRow("no file lists nothing") << QByteArray() << QStringList() << QString();
    QTest::newRow("comments, blank lines and blanks around")
        << QByteArray("# skip the intranet\n\n  ^https://intra\\.  \r\n   # indented comment\nlocalhost:\\d+\n")
        << QStringList{"3:^https://intra\\.", "5:localhost:\\d+"} << QString();
    QTest::newRow("a '#' inside a pattern is the pattern's") << QByteArray("/page#top$\n")
                                                           << QStringList{"1:/page#top$"} << QString();
    QTest::newRow("a bad pattern names its line")
        << QByteArray("# c\nok\n(bad\nnever read\n") << QStringList()
        << "list line 3: '(bad' is no regular expression: missing closing parenthesis at offset 4";
    QTest::newRow("a control character cannot reach the message")
        << QByteArray("(\x1b") << QStringList()
        << "list line 1: '(\\x1b' is no regular expression: missing closing parenthesis at offset 2";
    QTest::newRow("a long bad line is shown by its start")
        << QByteArray(5000, 'a') + "(" << QStringList()
        << "list line 1: '" + QString(100, u'a') + "...' is no regular expression: missing closing parenthesis at offset 5001";
    QTest::newRow("larger than the limit") << QByteArray(MaxUrlIgnoreFileBytes + 1, '#') << QStringList()
                                           << "list is larger than 1024 KiB: it lists URL patterns, one a line";
    QTest::newRow("at the limit") << QByteArray(MaxUrlIgnoreFileBytes - 2, '#') + "\nx" << QStringList{"2:x"}
                                  << QString();
    QTest::newRow("a folder") << QByteArray("folder") << QStringList()
                              << "cannot read list: it is not a regular file";
}

void TstIgnoredInputs::urlIgnoreFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, patterns);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("list");
    if (bytes == "folder")
        QVERIFY(QDir(dir.path()).mkdir("list"));
    else if (!bytes.isNull())
        QVERIFY(writeTestFile(path, bytes));
    const UrlIgnoreFile listed = readUrlIgnoreFile(path, "list");
    QCOMPARE(listed.error, error);
    QStringList got;
    for (const UrlIgnoreFile::Pattern &pattern : listed.patterns)
        got += QString::number(pattern.line) + u':' + pattern.pattern;
    QCOMPARE(got, patterns);
}

QTEST_GUILESS_MAIN(TstIgnoredInputs)
#include "tst_ignoredinputs.moc"
