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

void TstGitCommand::runsNoProgramTheRepositoryNames()
{
    // A repository handed over whole, .git folder and all, may name programs
    // for git to run at a status; git runs none of them for us.
    const QString marker = m_dir.filePath(QStringLiteral("ran"));
    const GitAnswer set = runGit(m_repository, {QStringLiteral("config"), QStringLiteral("core.fsmonitor"),
                                                QStringLiteral("touch '%1'; false").arg(marker)});
    QVERIFY(set.succeeded());
    const GitAnswer status = runGit(m_repository, {QStringLiteral("status"), QStringLiteral("--porcelain")});
    QVERIFY(status.succeeded());
    QVERIFY(!QFile::exists(marker));
}

QTEST_GUILESS_MAIN(TstGitCommand)
#include "tst_gitcommand.moc"
