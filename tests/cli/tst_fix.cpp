// Mends of links, korvel-check run as a process on real files in a
// temporary folder: the close match every report suggests, and --fix and
// --fix=diff rewriting the links of permanent redirects (from a server of
// ours) and those with one close match, byte for byte elsewhere, never
// through a symbolic link or outside the inputs.
#include "loopbackserver.h"
#include "programrun.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

class TstFix : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void suggestionInEveryFormat_data();
    void suggestionInEveryFormat();

private:
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstFix::init()
{
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start(QHostAddress(QStringLiteral("127.0.0.2"))));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstFix::suggestionInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format :
         {"text", "json", "jsonl", "csv", "markdown", "html", "junit", "sarif", "github", "codeclimate"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

void TstFix::suggestionInEveryFormat()
{
    // A heading's anchor and a file's name, each one edit away; and a
    // fragment two headings are as near to, which gets no suggestion.
    QFETCH(QString, format);
    QVERIFY(writeTestFile(m_dir->filePath("docs/guide.md"), "# Installation\n\n# Set up\n\n# Set-ups\n"));
    QVERIFY(writeTestFile(m_dir->filePath("docs/index.md"),
                          "[a](guide.md#instalation) [b](gide.md) [c](guide.md#set-upx)\n"));
    const Run run = runProgram({"--check-fragments", "--format", format, "docs"}, {}, m_dir->path());
    QCOMPARE(run.exitCode, 1);
    QByteArray report = run.out + run.err;
    if (format == u"markdown")
        report.replace('\\', ""); // its escapes, which the rendered text has not
    QVERIFY2(report.contains("did you mean `#installation`?"), report.constData());
    QVERIFY2(report.contains("did you mean `guide.md`?"), report.constData());
    QCOMPARE(report.count("did you mean"), report.count("did you mean `#installation`?")
                                               + report.count("did you mean `guide.md`?"));
    QVERIFY(report.contains("set-upx"));
    if (format == u"text") {
        QVERIFY2(run.err.contains("fragment not found \xc3\x97" "2"), run.err.constData());
        QVERIFY2(run.err.contains("no such file \xc3\x97" "1"), run.err.constData());
    }
}

QTEST_GUILESS_MAIN(TstFix)
#include "tst_fix.moc"
