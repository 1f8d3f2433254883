// --changed-since on a real git repository the test makes: a branch with a
// changed line, a renamed heading and a deleted file, a file added whose
// name holds a blank and a letter beyond ASCII, a change staged and one not,
// an untracked file, a subfolder, and a commit on main after the branch (its
// lines are not the branch's change). Only the links the change touched are
// checked, each at its line, the others counted; a revision git does not
// know, one with no history in common and a folder outside any work tree
// exit 2 with why.
#include "programrun.h"
#include "testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TstChangedSince : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checksWhatTheChangeTouched_data();
    void checksWhatTheChangeTouched();
    void unknownRevision_data();
    void unknownRevision();
    void noHistoryInCommon();
    void outsideAWorkTree();

private:
    // Runs git in the repository; false (with what it said) when it fails.
    bool git(const QStringList &arguments, QByteArray *output = nullptr);
    bool write(const QString &name, const QByteArray &bytes)
    {
        return writeTestFile(m_repository + u'/' + name, bytes);
    }

    QTemporaryDir m_dir;
    QString m_repository;
};

namespace {

// Every place of every result of a json report, "name:line", names as
// shown without "./", sorted.
QStringList placesIn(const QByteArray &json)
{
    QStringList places;
    const QJsonArray results = QJsonDocument::fromJson(json).object().value(u"results").toArray();
    for (const QJsonValue &result : results) {
        for (const QJsonValue &source : result.toObject().value(u"sources").toArray()) {
            QString name = source.toObject().value(u"source").toString();
            if (name.startsWith(u"./"))
                name = name.mid(2);
            places.append(QStringLiteral("%1:%2").arg(name).arg(source.toObject().value(u"line").toInt()));
        }
    }
    places.sort();
    return places;
}

const QByteArray FetchHint =
    "hint: a shallow checkout has no history to compare with; fetch it (actions/checkout: fetch-depth: 0)\n";

} // namespace

bool TstChangedSince::git(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.setWorkingDirectory(m_repository);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("git"), QStringList{"-c", "user.name=Test", "-c", "user.email=test@example.org",
                                                     "-c", "init.defaultBranch=main"}
                                             + arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("git %s: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput().trimmed();
    return true;
}

void TstChangedSince::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_repository = m_dir.filePath(QStringLiteral("repository"));
    QVERIFY(QDir().mkpath(m_repository));
    QVERIFY2(git({"init", "-q"}), "git is needed");
    // Every link points at a file of its own that is not there: a link
    // checked is a broken result at its place.
    QVERIFY(write("a.md", "# A\n\n## Old heading\n\n[kept](x-a5.md)\n[changed](x-a6.md)\n"));
    QVERIFY(write("b.md", "[to the old heading](a.md#old-heading)\n[to a heading kept](a.md#a)\n"
                          "[to the deleted file](c.md)\n[elsewhere](x-b4.md)\n"));
    QVERIFY(write("c.md", "# C\n[c](x-c2.md)\n"));
    QVERIFY(write("d.md", "[d](x-d1.md)\n[taken away on main later](x-d2.md)\n"));
    QVERIFY(write("e.md", "[e](x-e1.md)\n"));
    QVERIFY(write("f.md", "[f](x-f1.md)\n"));
    QVERIFY(write("docs/g.md", "[g](x-g1.md)\n"));
    QVERIFY(git({"add", "."}));
    QVERIFY(git({"commit", "-q", "-m", "one"}));
    QVERIFY(git({"branch", "feature"}));
    // main goes on: compared with main's tip, d.md's second line would
    // look added on the branch; it is not the branch's change.
    QVERIFY(write("d.md", "[d](x-d1.md)\n"));
    QVERIFY(git({"commit", "-q", "-a", "-m", "main goes on"}));
    QVERIFY(git({"checkout", "-q", "feature"}));
    QVERIFY(write("a.md", "# A\n\n## New heading\n\n[kept](x-a5.md)\n[changed](x-a6-new.md)\n"));
    QVERIFY(write(QStringLiteral("new \u00e9.md"), "[n](x-n1.md)\n"));
    QVERIFY(write("docs/g.md", "[g](x-g1.md)\n[g2](x-g2.md)\n"));
    QVERIFY(git({"rm", "-q", "c.md"}));
    QVERIFY(git({"add", "."}));
    QVERIFY(git({"commit", "-q", "-m", "the branch"}));
    QVERIFY(write("e.md", "[e](x-e1.md)\n[staged](x-e2.md)\n"));
    QVERIFY(git({"add", "e.md"}));
    QVERIFY(write("f.md", "[f](x-f1.md)\n[not staged](x-f2.md)\n"));
    QVERIFY(write("u.md", "[u](x-u1.md)\n"));
    QVERIFY(QFile::link(m_repository, m_dir.filePath(QStringLiteral("link"))));
}

void TstChangedSince::checksWhatTheChangeTouched_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder"); // where it runs, in the repository
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QByteArray>("counted");

    const QString added = QStringLiteral("new \u00e9.md:1");
    QTest::newRow("since the merge base with main")
        << QStringList{"--check-fragments", "--changed-since", "main", "."} << QString()
        << QStringList{"a.md:6", "b.md:1", "b.md:3", "docs/g.md:2", "e.md:2", "f.md:2", added, "u.md:1"}
        // a.md:5, b.md:2, b.md:4, d.md:1, d.md:2, docs/g.md:1, e.md:1 and
        // f.md:1; every document read, as one may link to the deleted file
        << QByteArray("8 links on unchanged lines not checked\n");
    QTest::newRow("since HEAD: the index, the work tree and what git does not track")
        << QStringList{"--changed-since", "HEAD", "."} << QString() << QStringList{"e.md:2", "f.md:2", "u.md:1"}
        << QByteArray("2 links on unchanged lines not checked, 5 unchanged documents not read\n");
    // b.md:1 and b.md:2 are one URL, a.md, when fragments are not told apart.
    QTest::newRow("without fragments checked, through a symbolic link to the work tree")
        << QStringList{"--changed-since", "main", "../link"} << QString()
        << QStringList{"../link/a.md:6", "../link/b.md:3", "../link/docs/g.md:2", "../link/e.md:2",
                       "../link/f.md:2", "../link/" + added, "../link/u.md:1"}
        << QByteArray("9 links on unchanged lines not checked\n");
    QTest::newRow("from a subfolder") << QStringList{"--changed-since", "main", "."} << QStringLiteral("docs")
                                      << QStringList{"g.md:2"}
                                      << QByteArray("1 link on unchanged lines not checked\n");
    QTest::newRow("a file named") << QStringList{"--changed-since", "main", "e.md"} << QString()
                                  << QStringList{"e.md:2"}
                                  << QByteArray("1 link on unchanged lines not checked\n");
}

void TstChangedSince::checksWhatTheChangeTouched()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(QStringList, places);
    QFETCH(QByteArray, counted);

    const Run run = runProgram(QStringList{"--offline", "--format", "json"} + arguments, {},
                               m_repository + u'/' + folder);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(placesIn(run.out), places);
    QVERIFY2(run.err.endsWith(counted), run.err.constData());
}

void TstChangedSince::unknownRevision_data()
{
    QTest::addColumn<QString>("revision");
    QTest::newRow("a branch not fetched") << QStringLiteral("origin/main");
    QTest::newRow("a name that reads as an option") << QStringLiteral("--output=x");
}

void TstChangedSince::unknownRevision()
{
    QFETCH(QString, revision);
    const Run run = runProgram({QStringLiteral("--changed-since=") + revision, QStringLiteral(".")}, {}, m_repository);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, "korvel-check: unknown revision '" + revision.toUtf8() + "'\n" + FetchHint);
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(m_repository + QStringLiteral("/x")));
}

void TstChangedSince::noHistoryInCommon()
{
    // A commit of its own, with no parent: as a shallow clone's tip has no
    // history that meets the branch's.
    QByteArray tree, orphan;
    QVERIFY(git({"rev-parse", "HEAD^{tree}"}, &tree));
    QVERIFY(git({"commit-tree", QString::fromLatin1(tree), "-m", "orphan"}, &orphan));
    const Run run = runProgram({QStringLiteral("--changed-since"), QString::fromLatin1(orphan), QStringLiteral(".")},
                               {}, m_repository);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, "korvel-check: no common history of '" + orphan + "' and HEAD\n" + FetchHint);
}

void TstChangedSince::outsideAWorkTree()
{
    QTemporaryDir elsewhere;
    QVERIFY(writeTestFile(elsewhere.filePath(QStringLiteral("a.md")), "[a](b.md)\n"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_CEILING_DIRECTORIES"), QDir::cleanPath(elsewhere.path() + "/.."));
    const Run run = runProgram({QStringLiteral("--changed-since"), QStringLiteral("main"), QStringLiteral(".")}, {},
                               elsewhere.path(), environment);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("korvel-check: --changed-since 'main' needs a git work tree: not a git repository"),
             run.err.constData());
}

QTEST_GUILESS_MAIN(TstChangedSince)
#include "tst_changedsince.moc"
