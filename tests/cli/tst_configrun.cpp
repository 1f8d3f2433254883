// The real korvel-check run as a process in a folder with a configuration
// file: which file it reads, how the command line wins over a key, and that a
// bad file stops it with exit status 2 and a message naming file, line and key.
// The links checked are local files, so no server is needed.
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runIn(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(KORVEL_CHECK_PROGRAM), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TstConfigRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fileChoice_data();
    void fileChoice();
    void badFiles_data();
    void badFiles();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A site of one page with a working and a broken link.
void TstConfigRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeTestFile(m_dir->filePath(QStringLiteral("index.html")),
              "<!doctype html><a href=\"a.html\">a</a> <a href=\"missing.html\">m</a>\n"));
    QVERIFY(writeTestFile(m_dir->filePath(QStringLiteral("a.html")), "a\n"));
    QDir(m_dir->path()).mkdir(QStringLiteral("other"));
}

void TstConfigRun::fileChoice_data()
{
    QTest::addColumn<QByteArray>("defaultFile");  // korvel-check.toml in the folder, if any
    QTest::addColumn<QByteArray>("otherFile");    // other/settings.toml, if any
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("outputStart");

    const QByteArray csv = "format = \"csv\"\n";
    const QByteArray header = "url,verdict,";
    QTest::newRow("the folder's file is read")
        << csv << QByteArray() << QStringList{"--page", "index.html"} << 1 << header;
    QTest::newRow("--no-config skips it")
        << csv << QByteArray() << QStringList{"--no-config", "--page", "index.html"} << 1 << QByteArray("ok ");
    QTest::newRow("--config reads another file instead")
        << QByteArray("format = \"json\"\n") << csv
        << QStringList{"--config", "other/settings.toml", "--page", "index.html"} << 1 << header;
    QTest::newRow("the command line replaces a key")
        << csv << QByteArray() << QStringList{"--format", "json", "--page", "index.html"} << 1 << QByteArray("{");
    QTest::newRow("inputs from the file")
        << QByteArray("format = \"csv\"\npage = [\"index.html\"]\n") << QByteArray() << QStringList() << 1 << header;
    QTest::newRow("a repeatable key replaced by the command line")
        << QByteArray("format = \"csv\"\nbroken-only = true\npage = [\"index.html\"]\n") << QByteArray()
        << QStringList{"--page", "a.html"} << 0 << QByteArray("url,verdict,status,category,final_url,time_ms,detail,source\r\n");
    QTest::newRow("a flag set to false is not given")
        << QByteArray("broken-only = false\nformat = \"csv\"\n") << QByteArray() << QStringList{"--page", "index.html"}
        << 1 << header;
    QTest::newRow("numbers with and without a fraction")
        << QByteArray("format = \"csv\"\nrate-limit = 0.5\ntimeout = 2\nretry-wait = 0.25\njobs = 3\n") << QByteArray()
        << QStringList{"--page", "index.html"} << 1 << header;
    QTest::newRow("--help shows help whatever the file says")
        << QByteArray("jbos = 4\n") << QByteArray() << QStringList{"--help"} << 0 << QByteArray("Usage: korvel-check");
}

void TstConfigRun::fileChoice()
{
    QFETCH(QByteArray, defaultFile);
    QFETCH(QByteArray, otherFile);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, outputStart);

    if (!defaultFile.isEmpty())
        QVERIFY(writeTestFile(m_dir->filePath(QStringLiteral("korvel-check.toml")), defaultFile));
    if (!otherFile.isEmpty())
        QVERIFY(writeTestFile(m_dir->filePath(QStringLiteral("other/settings.toml")), otherFile));
    const Run run = runIn(m_dir->path(), arguments << QStringLiteral("--no-progress"));
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QVERIFY2(run.out.startsWith(outputStart), run.out.constData());
}

void TstConfigRun::badFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    const QStringList page{"--page", "index.html"};
    QTest::newRow("unknown key")
        << QByteArray("format = \"csv\"\n\njbos = 4\n") << page << QByteArray("korvel-check: korvel-check.toml:3: unknown key 'jbos'\n");
    QTest::newRow("wrong type")
        << QByteArray("per-host = \"4\"\n") << page
        << QByteArray("korvel-check: korvel-check.toml:1: key 'per-host' must be a whole number, not a string\n");
    QTest::newRow("a value the option refuses")
        << QByteArray("\njobs = 0\n") << page
        << QByteArray("korvel-check: korvel-check.toml:2: key 'jobs': invalid value '0' for --jobs: a whole number from 1 to 1000\n");
    QTest::newRow("a key that only the command line has")
        << QByteArray("no-config = true\n") << page << QByteArray("korvel-check: korvel-check.toml:1: unknown key 'no-config'\n");
    QTest::newRow("not TOML") << QByteArray("format = \n") << page << QByteArray("korvel-check: korvel-check.toml:1: not valid TOML: ");
    QTest::newRow("a broken file is refused even when the command line sets its key")
        << QByteArray("format = 3\n") << QStringList{"--format", "csv", "--page", "index.html"}
        << QByteArray("korvel-check: korvel-check.toml:1: key 'format' must be a string, not a whole number\n");
    QTest::newRow("a login's password is never repeated")
        << QByteArray("basic-auth = [\"alice-s3cret\"]\n") << page
        << QByteArray("korvel-check: korvel-check.toml:1: key 'basic-auth': invalid value for --basic-auth: ");
    QTest::newRow("nor a header's token")
        << QByteArray("header = [\"Authorization Bearer s3cret\"]\n") << page
        << QByteArray("korvel-check: korvel-check.toml:1: key 'header': invalid value for --header: ");
    QTest::newRow("--config names a file that is not there")
        << QByteArray() << QStringList{"--config", "none.toml", "--page", "index.html"}
        << QByteArray("korvel-check: cannot read configuration file 'none.toml': ");
    QTest::newRow("--config with no name")
        << QByteArray() << QStringList{"--config=", "--page", "index.html"}
        << QByteArray("korvel-check: cannot read configuration file '': ");
}

void TstConfigRun::badFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    if (!file.isEmpty())
        QVERIFY(writeTestFile(m_dir->filePath(QStringLiteral("korvel-check.toml")), file));
    const Run run = runIn(m_dir->path(), arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(message), run.err.constData());
    QVERIFY(!run.err.contains("s3cret"));
    QCOMPARE(run.out, QByteArray());
}

QTEST_GUILESS_MAIN(TstConfigRun)
#include "tst_configrun.moc"
#include "testfiles.h"
