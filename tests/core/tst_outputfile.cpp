// Where OutputFile writes when the path names no plain file: a named pipe
// (as /dev/null or a script's pipe) is written where it is, never replaced by
// a plain file of the same name.
#include "core/outputfile.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TstOutputFile : public QObject
{
    Q_OBJECT

private slots:
    void writesIntoAPipeWhereItIs();
};

void TstOutputFile::writesIntoAPipeWhereItIs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    QVERIFY(::mkfifo(path.constData(), 0600) == 0);
    const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);

    OutputFile output(QFile::decodeName(path));
    QVERIFY2(output.open(), qPrintable(output.reason()));
    QVERIFY(output.write("url,verdict\r\n"));
    QVERIFY2(output.commit(), qPrintable(output.reason()));

    char bytes[64] = {};
    const ssize_t got = ::read(reader, bytes, sizeof bytes);
    ::close(reader);
    QCOMPARE(QByteArray(bytes, int(qMax<ssize_t>(got, 0))), QByteArray("url,verdict\r\n"));
    struct stat status = {};
    QVERIFY(::stat(path.constData(), &status) == 0);
    QVERIFY(S_ISFIFO(status.st_mode));
}

QTEST_GUILESS_MAIN(TstOutputFile)
#include "tst_outputfile.moc"
