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
#include <QTimer>

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

class TstFix : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void suggestionInEveryFormat_data();
    void suggestionInEveryFormat();
    void fixRewritesOnlyTheLinks();
    void diffAppliesAsTheFix();
    void symbolicLinksNotWritten();
    void fileChangedDuringTheRunLeftAlone();
    void unknownFixValueRefused();

private:
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Permanent chains, a chain with a temporary hop, and one to a site's home.
Reply redirects(const Request &request, const QByteArray &base)
{
    const auto to = [&](int status, const QByteArray &path) {
        return Reply{LoopbackServer::answer(status, "Location: " + base + path + "\r\n")};
    };
    if (request.path == "/old")
        return to(301, "/new");
    if (request.path.startsWith("/old?"))
        return to(301, "/new" + request.path.mid(4));
    if (request.path == "/chain")
        return to(308, "/hop");
    if (request.path == "/hop")
        return to(301, "/final?x=1&y=2");
    if (request.path == "/gone")
        return to(301, "/");
    if (request.path == "/temporary")
        return to(302, "/new");
    if (request.path == "/mixed")
        return to(301, "/temporary");
    if (request.path == "/slow")
        return Reply{LoopbackServer::answer(200), 1500};
    return Reply{LoopbackServer::answer(200)};
}

// The documents of the fixture, and what --fix makes of them: CRLF lines,
// UTF-8 and a byte order mark, a fragment and a path that are one edit from
// a name, and web links (inline, by reference, in HTML with references)
// whose redirects mend them or not.
struct Fixture
{
    QByteArray markdown;
    QByteArray markdownFixed;
    QByteArray html;
    QByteArray htmlFixed;
};

Fixture fixtureFor(const QByteArray &base)
{
    Fixture f;
    f.markdown = "\xEF\xBB\xBF# \xC3\x9C" "bersicht\r\n\r\n## Installation\r\n\r\n"
                 "Caf\xC3\xA9 [moved](" + base + "/old#part) [chain](" + base + "/chain) \xE2\x80\x94 "
                 "[home](" + base + "/gone) [temp](" + base + "/temporary) [mixed](" + base + "/mixed)\r\n"
                 "[typo](#instalation) [file](gide.md) *kept*   \r\n"
                 "[same](" + base + "/old) [by reference][r]\r\n\r\n[r]: " + base + "/chain\r\n";
    f.markdownFixed = "\xEF\xBB\xBF# \xC3\x9C" "bersicht\r\n\r\n## Installation\r\n\r\n"
                      "Caf\xC3\xA9 [moved](" + base + "/new#part) [chain](" + base + "/final?x=1&y=2) \xE2\x80\x94 "
                      "[home](" + base + "/gone) [temp](" + base + "/temporary) [mixed](" + base + "/mixed)\r\n"
                      "[typo](#installation) [file](guide.md) *kept*   \r\n"
                      "[same](" + base + "/new) [by reference][r]\r\n\r\n[r]: " + base + "/final?x=1&y=2\r\n";
    f.html = "<p id=\"intro\">\xC3\xA9t\xC3\xA9</p>\n<a href=\"" + base + "/chain\">c</a>\n"
             "<a href='#intr'>i</a> <img src=\"gide.md\"> <a href=\"" + base + "/old?a=1&amp;b=2\">e</a>";
    f.htmlFixed = "<p id=\"intro\">\xC3\xA9t\xC3\xA9</p>\n<a href=\"" + base + "/final?x=1&amp;y=2\">c</a>\n"
                  "<a href='#intro'>i</a> <img src=\"guide.md\"> <a href=\"" + base + "/new?a=1&amp;b=2\">e</a>";
    return f;
}

} // namespace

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

void TstFix::fixRewritesOnlyTheLinks()
{
    // Every mend in place, the rest of each file byte for byte, each file's
    // mode kept; the report and the exit status are those of the links as
    // they were found.
    const QByteArray base = m_server->url("");
    m_server->setHandler([&](const Request &request) { return redirects(request, base); });
    const Fixture fixture = fixtureFor(base);
    const QString markdown = m_dir->filePath("docs/readme.md");
    const QString html = m_dir->filePath("docs/page.html");
    QVERIFY(writeTestFile(markdown, fixture.markdown));
    QVERIFY(writeTestFile(html, fixture.html));
    QVERIFY(writeTestFile(m_dir->filePath("docs/guide.md"), "# Guide\n"));
    QVERIFY(QFile::setPermissions(html, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup));

    const Run run = runProgram({"--check-fragments", "--fix", "--format", "json", "docs"}, {}, m_dir->path());
    QCOMPARE(run.exitCode, 1); // the typos, as found
    QVERIFY2(run.out.contains("did you mean `#installation`?"), run.out.constData());
    QVERIFY2(run.err.contains("korvel-check: mended 10 links in 2 files"), run.err.constData());
    QCOMPARE(readTestFile(markdown), fixture.markdownFixed);
    QCOMPARE(readTestFile(html), fixture.htmlFixed);
    QCOMPARE(QFileInfo(html).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup);

    // Mended, the files have nothing more to mend.
    const Run again = runProgram({"--check-fragments", "--fix=diff", "docs"}, {}, m_dir->path());
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QByteArray());
}

void TstFix::diffAppliesAsTheFix()
{
    // --fix=diff changes nothing; its diff, applied by patch -p1 and by git
    // apply in a copy, gives what --fix writes.
    const QByteArray base = m_server->url("");
    m_server->setHandler([&](const Request &request) { return redirects(request, base); });
    const Fixture fixture = fixtureFor(base);
    for (const char *copy : {"patched", "applied"}) {
        QVERIFY(writeTestFile(m_dir->filePath(QString::fromLatin1(copy) + "/docs/readme.md"), fixture.markdown));
        QVERIFY(writeTestFile(m_dir->filePath(QString::fromLatin1(copy) + "/docs/page.html"), fixture.html));
        QVERIFY(writeTestFile(m_dir->filePath(QString::fromLatin1(copy) + "/docs/guide.md"), "# Guide\n"));
    }
    const QString folder = m_dir->filePath("patched");
    const Run run = runProgram({"--check-fragments", "--fix=diff", "--format", "json", "docs"}, {}, folder);
    QCOMPARE(run.exitCode, 1);
    // The report went to standard error, the diff alone to standard output.
    QVERIFY2(run.err.contains("\"results\""), run.err.constData());
    QVERIFY2(run.out.startsWith("--- a/docs/"), run.out.constData());
    QVERIFY(run.out.contains("\n+++ b/docs/readme.md\n"));
    QCOMPARE(readTestFile(folder + "/docs/readme.md"), fixture.markdown);
    QCOMPARE(readTestFile(folder + "/docs/page.html"), fixture.html);

    QProcess patch;
    patch.setWorkingDirectory(folder);
    patch.start(QStringLiteral("patch"), {"-p1", "--quiet", "--no-backup-if-mismatch"});
    QVERIFY(patch.waitForStarted());
    patch.write(run.out);
    patch.closeWriteChannel();
    QVERIFY(patch.waitForFinished());
    QVERIFY2(patch.exitCode() == 0, patch.readAllStandardError().constData());
    QCOMPARE(readTestFile(folder + "/docs/readme.md"), fixture.markdownFixed);
    QCOMPARE(readTestFile(folder + "/docs/page.html"), fixture.htmlFixed);

    const QString applied = m_dir->filePath("applied");
    QVERIFY(writeTestFile(applied + "/fix.patch", run.out));
    QProcess git;
    git.setWorkingDirectory(applied);
    git.start(QStringLiteral("git"), {"apply", "fix.patch"});
    QVERIFY(git.waitForFinished());
    QVERIFY2(git.exitCode() == 0, git.readAllStandardError().constData());
    QCOMPARE(readTestFile(applied + "/docs/readme.md"), fixture.markdownFixed);
    QCOMPARE(readTestFile(applied + "/docs/page.html"), fixture.htmlFixed);
}

void TstFix::symbolicLinksNotWritten()
{
    // A document reached through a symbolic link (to a file outside the
    // inputs, or to a folder inside them) is never written, whatever the
    // link's mend; the one of the input's own is.
    const QByteArray typo = "# Installation\n\n[a](#instalation)\n";
    QVERIFY(writeTestFile(m_dir->filePath("outside/secret.md"), typo));
    QVERIFY(writeTestFile(m_dir->filePath("docs/own.md"), typo));
    QVERIFY(writeTestFile(m_dir->filePath("docs/real/inside.md"), typo));
    QVERIFY(QFile::link(m_dir->filePath("outside/secret.md"), m_dir->filePath("docs/x.md")));
    QVERIFY(QFile::link(m_dir->filePath("docs/real"), m_dir->filePath("docs/through")));
    QVERIFY(QFile::link(m_dir->filePath("outside"), m_dir->filePath("docs/away")));

    const Run run = runProgram({"--check-fragments", "--fix", "docs"}, {}, m_dir->path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(readTestFile(m_dir->filePath("outside/secret.md")), typo);
    const QByteArray mended = QByteArray(typo).replace("instalation", "installation");
    QCOMPARE(readTestFile(m_dir->filePath("docs/own.md")), mended);
    QCOMPARE(readTestFile(m_dir->filePath("docs/real/inside.md")), mended);
    QVERIFY(QFileInfo(m_dir->filePath("docs/x.md")).isSymLink());
    QVERIFY2(run.err.contains("docs/x.md not mended: it is a symbolic link"), run.err.constData());
    QVERIFY2(run.err.contains("docs/away/secret.md not mended: it is not a file of the inputs' own"),
             run.err.constData());
    QVERIFY2(run.err.contains("korvel-check: mended 2 links in 2 files"), run.err.constData());
}

void TstFix::fileChangedDuringTheRunLeftAlone()
{
    // The file is changed while a slow link is checked: it is left as the
    // change made it, with a warning; the other file is mended.
    const QByteArray base = m_server->url("");
    m_server->setHandler([&](const Request &request) { return redirects(request, base); });
    const QByteArray document = "# Installation\n\n[a](#instalation) [s](" + base + "/slow)\n";
    const QString changed = m_dir->filePath("docs/changed.md");
    QVERIFY(writeTestFile(changed, document));
    QVERIFY(writeTestFile(m_dir->filePath("docs/still.md"), document));
    const QByteArray edited = document + "more\n";
    QTimer::singleShot(500, this, [&] { QVERIFY(writeTestFile(changed, edited)); });

    const Run run = runProgram({"--check-fragments", "--fix", "docs"}, {}, m_dir->path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(readTestFile(changed), edited);
    QVERIFY2(run.err.contains("docs/changed.md not mended: it changed during the run"), run.err.constData());
    QVERIFY(readTestFile(m_dir->filePath("docs/still.md")).contains("(#installation)"));
}

void TstFix::unknownFixValueRefused()
{
    const Run run = runProgram({"--fix=patch", "x.md"}, {}, m_dir->path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("invalid value 'patch' for --fix"), run.err.constData());
    // The value is never the next argument: that is an input, a folder here.
    QVERIFY(writeTestFile(m_dir->filePath("diff/a.md"), "# Installation\n\n[a](#instalation)\n"));
    const Run folder = runProgram({"--check-fragments", "--fix", "diff"}, {}, m_dir->path());
    QCOMPARE(folder.exitCode, 1);
    QCOMPARE(readTestFile(m_dir->filePath("diff/a.md")), "# Installation\n\n[a](#installation)\n");
}

QTEST_GUILESS_MAIN(TstFix)
#include "tst_fix.moc"
