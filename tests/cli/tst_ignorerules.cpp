// The real korvel-check run in a real git repository the test makes: what
// its walk leaves out (.gitignore files, .git/info/exclude, the global
// excludes file, node_modules), --no-ignore, --exclude-path on the command
// line and in the configuration file, .korvel-ignore (its comments, its bad
// lines), and the links a document asks not to check, each reported skipped
// with why. Every link is a local file: nothing leaves the machine.
#include "programrun.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool git(const QString &folder, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("git"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// The files of the places --dump lists, sorted.
QStringList placesOf(const QByteArray &out)
{
    QStringList places;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QString place = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
        place = place.section(u':', 0, 0); // no name here holds ':'

        if (place.startsWith(QStringLiteral("./")))
            place.remove(0, 2);
        places += place;
    }
    places.sort();
    return places;
}

// The skipped lines of -v's list, as "URL (why)".
QStringList skippedOf(const QByteArray &out)
{
    QStringList skipped;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.startsWith("skipped"))
            continue;
        const QString text = QString::fromUtf8(line);
        skipped += text.mid(text.lastIndexOf(QStringLiteral(" - ")) + 3);
    }
    return skipped;
}

} // namespace

class TstIgnoreRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void walk_data();
    void walk();
    void urlIgnoreFile_data();
    void urlIgnoreFile();
    void documentAsks();

private:
    QTemporaryDir m_dir;
    QString m_repo;
    QProcessEnvironment m_environment;
};

void TstIgnoreRules::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString root = m_dir.path();
    // Git reads the global excludes file here, and no configuration of the
    // machine's; korvel-check runs with the same.
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert("HOME", root + "/home");
    m_environment.insert("XDG_CONFIG_HOME", root + "/home/.config");
    m_environment.insert("GIT_CONFIG_NOSYSTEM", "1");
    QVERIFY(writeTestFile(root + "/home/.config/git/ignore", "*.bak.md\n"));
    m_repo = root + "/repo";
    QVERIFY(QDir().mkpath(m_repo));
    QVERIFY(git(m_repo, {"init", "-q"}, m_environment));
    QVERIFY(writeTestFile(m_repo + "/.gitignore", "node_modules/\n"));
    QVERIFY(writeTestFile(m_repo + "/.git/info/exclude", "local.md\n"));
    QVERIFY(writeTestFile(m_repo + "/docs/.gitignore", "build/\n"));
    for (const char *name : {"README.md", "local.md", "x.bak.md", "node_modules/dep/README.md",
                             "node_modules/dep/docs/api.md", "docs/a.md", "docs/build/b.md", "vendor/v.md"})
        QVERIFY(writeTestFile(m_repo + u'/' + QLatin1StringView(name), "[here](README.md)\n"));
}

void TstIgnoreRules::walk_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("config"); // korvel-check.toml in the repository; empty: none
    QTest::addColumn<QStringList>("places");

    const QStringList honoured{"README.md", "docs/a.md", "vendor/v.md"};
    QTest::newRow("what git ignores is left out") << QStringList{"."} << QByteArray() << honoured;
    QTest::newRow("a glob too") << QStringList{"**/*.md"} << QByteArray() << honoured;
    QTest::newRow("--no-ignore") << QStringList{"--no-ignore", "."} << QByteArray()
                                 << QStringList{"README.md",      "docs/a.md",
                                                "docs/build/b.md", "local.md",
                                                "node_modules/dep/README.md", "node_modules/dep/docs/api.md",
                                                "vendor/v.md",    "x.bak.md"};
    QTest::newRow("a file named itself is checked") << QStringList{"node_modules/dep/README.md", "local.md"}
                                                    << QByteArray()
                                                    << QStringList{"local.md", "node_modules/dep/README.md"};
    QTest::newRow("--exclude-path") << QStringList{"--exclude-path", "vendor", "--exclude-path", "docs/*.md", "."}
                                    << QByteArray() << QStringList{"README.md"};
    QTest::newRow("exclude-path in the configuration file")
        << QStringList{"."} << QByteArray("exclude-path = [\"vendor\"]\n") << QStringList{"README.md", "docs/a.md"};
}

void TstIgnoreRules::walk()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, config);
    QFETCH(QStringList, places);
    const QString configFile = m_repo + "/korvel-check.toml";
    QFile::remove(configFile);
    if (!config.isEmpty())
        QVERIFY(writeTestFile(configFile, config));
    const Run run = runProgram(QStringList{"--dump"} + arguments, {}, m_repo, m_environment);
    QFile::remove(configFile);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(placesOf(run.out), places);
}

void TstIgnoreRules::urlIgnoreFile_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("a pattern after a comment and a blank line")
        << QByteArray("# the drafts are not there yet\n\ndrafts/\n") << 0
        << QStringList{"drafts/x.md (excluded by .korvel-ignore line 3)"} << QByteArray();
    QTest::newRow("--exclude first") << QByteArray("drafts/\n") << 0
                                     << QStringList{"drafts/x.md (excluded by --exclude)"} << QByteArray();
    QTest::newRow("a bad line stops the run")
        << QByteArray("# fine\ndrafts/\n(unclosed\n") << 2 << QStringList()
        << QByteArray("korvel-check: .korvel-ignore line 3: '(unclosed' is no regular expression: missing closing "
                      "parenthesis at offset 9\n");
}

void TstIgnoreRules::urlIgnoreFile()
{
    QFETCH(QByteArray, list);
    QFETCH(int, exitCode);
    QFETCH(QStringList, skipped);
    QFETCH(QByteArray, error);
    QTemporaryDir dir;
    QVERIFY(writeTestFile(dir.filePath(".korvel-ignore"), list));
    QVERIFY(writeTestFile(dir.filePath("index.md"), "[a](a.md) [x](drafts/x.md)\n"));
    QVERIFY(writeTestFile(dir.filePath("a.md"), "a\n"));
    QStringList arguments{"-v", "index.md"};
    if (QByteArray(QTest::currentDataTag()).startsWith("--exclude"))
        arguments.prepend("--exclude=x\\.md");
    const Run run = runProgram(arguments, {}, dir.path());
    QCOMPARE(run.exitCode, exitCode);
    if (!error.isEmpty())
        QCOMPARE(run.err, error);
    QStringList got = skippedOf(run.out);
    for (QString &line : got)
        line.replace(QUrl::fromLocalFile(dir.path()).toString() + u'/', QString());
    QCOMPARE(got, skipped);
}

// The comments and the attribute, in HTML and Markdown, end to end: each
// link they hold is reported skipped with why, and the rest are checked.
void TstIgnoreRules::documentAsks()
{
    QTemporaryDir dir;
    QVERIFY(writeTestFile(dir.filePath("page.html"),
                          "<a href=gone1.html>checked</a>\n<!-- korvel-check-disable -->\n<a href=gone2.html>\n"
                          "<!-- korvel-check-enable -->\n<!-- korvel-check-disable-next-line -->\n"
                          "<a href=gone3.html>\n<ul><li data-korvel-ignore><a href=gone4.html></a><li>"
                          "<a href=gone5.html>checked</a></ul>\n"
                          // Skipped anyway, and skipped as asked: two entries, each with its reason.
                          "<a href=mailto:x@y.test>m</a> <!-- korvel-check-disable-next-line -->\n"
                          "<a href=mailto:x@y.test>m</a>\n"));
    QVERIFY(writeTestFile(dir.filePath("notes.md"),
                          "<!-- korvel-check-disable-next-line -->\n[a](gone6.md)\n\n<div data-korvel-ignore>\n\n"
                          "[b](gone7.md)\n\n</div>\n\n[c](gone8.md) checked\n"));
    const Run run = runProgram({"-v", "page.html", "notes.md"}, {}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(skippedOf(run.out), (QStringList{"gone2.html (ignored by korvel-check-disable)",
                                              "gone3.html (ignored by korvel-check-disable-next-line)",
                                              "gone4.html (ignored by data-korvel-ignore)",
                                              "mailto:x@y.test (not a web link: mailto:)",
                                              "mailto:x@y.test (ignored by korvel-check-disable-next-line)",
                                              "gone6.md (ignored by korvel-check-disable-next-line)",
                                              "gone7.md (ignored by data-korvel-ignore)"}));
    QVERIFY2(run.err.contains("3 broken URLs"), run.err.constData());
}

QTEST_GUILESS_MAIN(TstIgnoreRules)
#include "tst_ignorerules.moc"
