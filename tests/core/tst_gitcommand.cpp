// What runGit() answers of a real repository in a temporary folder, and what
// it refuses to let the repository make git do.
#include "core/gitcommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstGitCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void runsNoProgramTheRepositoryNames_data();
    void runsNoProgramTheRepositoryNames();

private:
    QTemporaryDir m_dir;
    QString m_repository;
};

void TstGitCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_repository = m_dir.filePath(QStringLiteral("repository"));
    QVERIFY(QDir().mkpath(m_repository));
    const GitAnswer init = runGit(m_repository, {QStringLiteral("init"), QStringLiteral("-q")});
    if (!init.ran)
        QSKIP(qPrintable(init.failure));
    QVERIFY(init.succeeded());
}

void TstGitCommand::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qint64>("maxOutputBytes");
    QTest::addColumn<bool>("ran");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("output");

    const qint64 plenty = 1 << 20;
    QTest::newRow("an answer") << QStringList{"rev-parse", "--is-inside-work-tree"} << plenty << true << true
                               << "true\n";
    QTest::newRow("a command that fails") << QStringList{"rev-parse", "--verify", "-q", "no-such-ref"} << plenty
                                          << true << false << "";
    QTest::newRow("more than it may write") << QStringList{"rev-parse", "--show-toplevel"} << qint64(4) << false
                                            << false << "";
}

void TstGitCommand::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(qint64, maxOutputBytes);
    QFETCH(bool, ran);
    QFETCH(bool, succeeded);
    QFETCH(QString, output);

    const GitAnswer answer = runGit(m_repository, arguments, maxOutputBytes);
    QCOMPARE(answer.ran, ran);
    QCOMPARE(answer.succeeded(), succeeded);
    QCOMPARE(QString::fromUtf8(answer.output), output);
    QCOMPARE(answer.failure.isEmpty(), ran);
}

void TstGitCommand::runsNoProgramTheRepositoryNames_data()
{
    QTest::addColumn<QStringList>("configuration"); // key, value, key, value, ...
    QTest::addColumn<QStringList>("command");

    const QString touch = QStringLiteral("touch '%1'; ").arg(m_dir.filePath(QStringLiteral("ran")));
    QTest::newRow("fsmonitor, at a status") << QStringList{"core.fsmonitor", touch + "false"}
                                            << QStringList{"status", "--porcelain"};
    // The attributes are the repository's files; the drivers its configuration's.
    QTest::newRow("a clean filter, at a diff with the work tree")
        << QStringList{"filter.tracked.clean", touch + "cat", "filter.tracked.required", "true"}
        << QStringList{"diff", "HEAD", "--"};
    QTest::newRow("a filter process, at a status")
        << QStringList{"filter.tracked.process", touch + "false", "filter.tracked.required", "true"}
        << QStringList{"status", "--porcelain"};
    QTest::newRow("an external diff, at a diff") << QStringList{"diff.external", touch + "true"}
                                                 << QStringList{"diff", "HEAD", "--"};
    QTest::newRow("a text conversion, at a diff") << QStringList{"diff.tracked.textconv", touch + "cat"}
                                                  << QStringList{"diff", "HEAD", "--"};
    QTest::newRow("a text conversion, at a log") << QStringList{"diff.tracked.textconv", touch + "cat"}
                                                 << QStringList{"log", "-p", "-1"};
    QTest::newRow("a driver whose name holds dots")
        << QStringList{"filter.other.v2.clean", touch + "cat"} << QStringList{"diff", "HEAD", "--"};
}

void TstGitCommand::runsNoProgramTheRepositoryNames()
{
    QFETCH(QStringList, configuration);
    QFETCH(QStringList, command);

    // A repository handed over whole, .git folder and all, may name programs
    // for git to run at a status or a diff; git runs none of them for us.
    const QString marker = m_dir.filePath(QStringLiteral("ran"));
    const QString repository = m_dir.filePath(QStringLiteral("handed-over-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(repository));
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(repository + u'/' + name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(runGit(repository, {QStringLiteral("init"), QStringLiteral("-q")}).succeeded());
    QVERIFY(write(QStringLiteral(".gitattributes"), "*.md filter=tracked diff=tracked\n*.txt filter=other.v2\n"));
    QVERIFY(write(QStringLiteral("a.md"), "one\n"));
    QVERIFY(write(QStringLiteral("b.txt"), "one\n"));
    QVERIFY(runGit(repository, {QStringLiteral("add"), QStringLiteral(".")}).succeeded());
    QVERIFY(runGit(repository, {"-c", "user.name=Test", "-c", "user.email=test@example.org", "commit", "-q", "-m",
                                "one"})
                .succeeded());
    for (qsizetype i = 0; i + 1 < configuration.size(); i += 2)
        QVERIFY(runGit(repository, {QStringLiteral("config"), configuration.at(i), configuration.at(i + 1)})
                    .succeeded());
    QVERIFY(write(QStringLiteral("a.md"), "two\n"));
    QVERIFY(write(QStringLiteral("b.txt"), "two\n"));
    QFile::remove(marker);
    const GitAnswer answer = runGit(repository, command);
    QVERIFY2(answer.succeeded(), answer.errorText.constData());
    QVERIFY(!QFile::exists(marker));
}

QTEST_GUILESS_MAIN(TstGitCommand)
#include "tst_gitcommand.moc"
