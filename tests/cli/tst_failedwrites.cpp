// korvel-check run as a process, writing where writes fail: every file it
// writes (a report in each kind of format, the --dump listing, the cache, the
// cookie jar) onto a full tmpfs, and standard output onto /dev/full. Each
// failure is exit status 2 with the file and the reason named, the old file
// is left byte for byte with no temporary file beside it, and a report that
// cannot be written stops the run at once. The tmpfs needs root: elsewhere
// those rows are skipped.
#include "loopbackserver.h"
#include "programrun.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

// A tmpfs of 64 KiB, mounted while it lives.
class SmallMount
{
public:
    explicit SmallMount(const QString &path)
        : m_path(path)
    {
        m_mounted = geteuid() == 0
                    && QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", path})
                           == 0;
    }
    ~SmallMount()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_path});
    }
    bool isMounted() const { return m_mounted; }
    QString path(const QString &name) const { return m_path + u'/' + name; }

    // Empties it, puts `bytes` in the file `name`, and fills what is left.
    bool holdOnly(const QString &name, const QByteArray &bytes) const
    {
        QDir dir(m_path);
        for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(entry);
        if (!writeTestFile(path(name), bytes))
            return false;
        QFile filler(path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size()) {
        }
        QFile probe(path(QStringLiteral("probe")));
        const bool full = probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write(block) < block.size();
        probe.remove();
        return full;
    }

    QStringList files() const { return QDir(m_path).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

private:
    QString m_path;
    bool m_mounted = false;
};

const QByteArray OldReport = "the report of an earlier run, which must survive\n";
const QByteArray OldCache = "korvel-check cache 1\nok\t200\t1700000000\thttp://127.0.0.2/kept\n";
const QByteArray OldJar = "# Netscape HTTP Cookie File\n127.0.0.2\tFALSE\t/\tFALSE\t0\told\tcookie\n";

} // namespace

class TstFailedWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void aFailedWriteIsAnError_data();
    void aFailedWriteIsAnError();
    void anUnwritableReportStopsTheRun_data();
    void anUnwritableReportStopsTheRun();

private:
    QStringList withPaths(const QStringList &arguments) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SmallMount> m_mount;
    std::unique_ptr<LoopbackServer> m_server;
};

void TstFailedWrites::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("small")));
    m_mount = std::make_unique<SmallMount>(m_dir->filePath(QStringLiteral("small")));
}

void TstFailedWrites::init()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    m_server->setHandler([](const Request &request) {
        if (request.path.startsWith("/missing"))
            return Reply{LoopbackServer::answer(404)};
        // Something for the cookie jar to keep.
        return Reply{LoopbackServer::answer(200, "Set-Cookie: fresh=1; Path=/\r\n")};
    });
    QByteArray urls;
    for (const char *path : {"/one", "/two", "/missing"})
        urls += m_server->url(path) + '\n';
    QVERIFY(writeTestFile(m_dir->filePath(QStringLiteral("urls.txt")), urls));
}

// SMALL/ names a file in the full tmpfs, URLS the list of the server's URLs.
QStringList TstFailedWrites::withPaths(const QStringList &arguments) const
{
    QStringList result;
    for (QString argument : arguments) {
        argument.replace(QStringLiteral("SMALL/"), m_mount->path({}));
        argument.replace(QStringLiteral("URLS"), m_dir->filePath(QStringLiteral("urls.txt")));
        result += argument;
    }
    return result;
}

void TstFailedWrites::aFailedWriteIsAnError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target"); // the file in the full tmpfs; empty: standard output is /dev/full
    QTest::addColumn<QByteArray>("old"); // what it held before
    QTest::addColumn<QString>("message");

    // Each report is small: it fits whole in a write buffer, and the last
    // flush is the only write that fails.
    const QString report = QStringLiteral("korvel-check: cannot write SMALL/report: No space left on device");
    for (const char *format : {"text", "json", "csv", "jsonl", "html", "sarif"}) {
        QTest::addRow("--output, %s", format) << QStringList{"--format", format, "--output", "SMALL/report", "-f", "URLS"}
                                              << "report" << OldReport << report;
    }
    QTest::newRow("--dump --output") << QStringList{"--dump", "--output", "SMALL/report", "-f", "URLS"} << "report"
                                     << OldReport << report;
    QTest::newRow("--cache") << QStringList{"--cache", "SMALL/cache", "-f", "URLS"} << "cache" << OldCache
                             << "korvel-check: cannot write the cache SMALL/cache: No space left on device";
    QTest::newRow("--cookie-jar") << QStringList{"--cookie-jar", "SMALL/jar", "-f", "URLS"} << "jar" << OldJar
                                  << "korvel-check: cannot write the cookie jar SMALL/jar: No space left on device";

    const QString standardOutput = QStringLiteral("korvel-check: cannot write standard output: No space left on device");
    for (const char *format : {"text", "json", "csv", "jsonl"}) {
        QTest::addRow("standard output, %s", format)
            << QStringList{"--format", format, "-f", "URLS"} << QString() << QByteArray() << standardOutput;
    }
    QTest::newRow("standard output, --dump") << QStringList{"--dump", "-f", "URLS"} << QString() << QByteArray()
                                             << standardOutput;
    QTest::newRow("standard output, --version") << QStringList{"--version"} << QString() << QByteArray()
                                                << standardOutput;
}

void TstFailedWrites::aFailedWriteIsAnError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);
    QFETCH(QByteArray, old);
    QFETCH(QString, message);

    if (!target.isEmpty()) {
        if (!m_mount->isMounted())
            QSKIP("mounting a small tmpfs needs root");
        QVERIFY(m_mount->holdOnly(target, old));
    }
    const Run run = runProgram(withPaths(arguments), {}, {}, QProcessEnvironment::systemEnvironment(),
                               target.isEmpty() ? QStringLiteral("/dev/full") : QString());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(QString::fromUtf8(run.err).split(u'\n').contains(withPaths({message}).first()), run.err.constData());
    if (!target.isEmpty()) {
        QCOMPARE(readTestFile(m_mount->path(target)), old);
        // No temporary file is left beside it.
        QStringList left{QStringLiteral("filler"), target};
        left.sort();
        QCOMPARE(m_mount->files(), left);
    }
}

void TstFailedWrites::anUnwritableReportStopsTheRun_data()
{
    QTest::addColumn<QString>("target"); // as above

    QTest::newRow("a report file") << "report";
    QTest::newRow("standard output") << QString();
}

void TstFailedWrites::anUnwritableReportStopsTheRun()
{
    QFETCH(QString, target);

    if (!target.isEmpty()) {
        if (!m_mount->isMounted())
            QSKIP("mounting a small tmpfs needs root");
        QVERIFY(m_mount->holdOnly(target, OldReport));
    }
    // One check at a time, each reported as it ends (--verbose: every URL
    // a line as its result comes): the report's first failed write comes
    // long before the last URL.
    constexpr int Count = 1000;
    QByteArray urls;
    for (int i = 0; i < Count; ++i)
        urls += m_server->url("/page" + QByteArray::number(i)) + '\n';
    QVERIFY(writeTestFile(m_dir->filePath(QStringLiteral("many.txt")), urls));
    QStringList arguments{"--jobs", "1", "--verbose", "-f", m_dir->filePath(QStringLiteral("many.txt"))};
    if (!target.isEmpty())
        arguments += {"--output", m_mount->path(target)};
    const Run run = runProgram(arguments, {}, {}, QProcessEnvironment::systemEnvironment(),
                               target.isEmpty() ? QStringLiteral("/dev/full") : QString());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("korvel-check: cannot write "), run.err.constData());
    QVERIFY2(m_server->requests().size() < Count / 2, QByteArray::number(m_server->requests().size()).constData());
    if (!target.isEmpty())
        QCOMPARE(readTestFile(m_mount->path(target)), OldReport);
}

QTEST_GUILESS_MAIN(TstFailedWrites)
#include "tst_failedwrites.moc"
