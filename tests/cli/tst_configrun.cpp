// The real korvel-check run as a process in a folder with a configuration
// file: which file it reads, how the command line wins over a key, that a
// bad file stops it with exit status 2 and a message naming file, line and
// key, and what a file found in the folder, not named with --config, may not
// set. Most links checked are local files; the requests a refused file would
// have made go to a loopback server of ours, which counts them.
#include "closedport.h"
#include "loopbackserver.h"
#include "programrun.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

Run runIn(const QString &folder, const QStringList &arguments)
{
    return runProgram(arguments, {}, folder);
}

// The value of a request's header field, or a null array.
QByteArray fieldOf(const QByteArray &request, const QByteArray &name)
{
    for (const QByteArray &line : request.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

class TstConfigRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fileChoice_data();
    void fileChoice();
    void badFiles_data();
    void badFiles();
    void foundFile_data();
    void foundFile();
    void refusedFileSendsNothing_data();
    void refusedFileSendsNothing();
    void hostTablesInARun();

private:
    std::unique_ptr<QTemporaryDir> m_base;
    QDir m_site; // the folder the program runs in: BASE/site
    LoopbackServer m_server; // on 127.0.0.2, the host a refused file would have chosen
};

void TstConfigRun::initTestCase()
{
    QVERIFY(m_server.start(QHostAddress(QStringLiteral("127.0.0.2"))));
}

// A site of one page with a working and a broken link, in a folder "site"
// beside one "outside", with a link site/out -> ../outside.
void TstConfigRun::init()
{
    m_base = std::make_unique<QTemporaryDir>();
    QVERIFY(m_base->isValid());
    QVERIFY(QDir(m_base->path()).mkpath(QStringLiteral("site/other")));
    QVERIFY(QDir(m_base->path()).mkpath(QStringLiteral("outside")));
    m_site.setPath(m_base->filePath(QStringLiteral("site")));
    QVERIFY(QFile::link(QStringLiteral("../outside"), m_site.filePath(QStringLiteral("out"))));
    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("index.html")),
              "<!doctype html><a href=\"a.html\">a</a> <a href=\"missing.html\">m</a>\n"));
    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("a.html")), "a\n"));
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
        << csv << QByteArray() << QStringList{"--no-config", "--page", "index.html"} << 1 << QByteArray("index.html\n");
    QTest::newRow("--config reads another file instead")
        << QByteArray("format = \"json\"\n") << csv
        << QStringList{"--config", "other/settings.toml", "--page", "index.html"} << 1 << header;
    QTest::newRow("the command line replaces a key")
        << csv << QByteArray() << QStringList{"--format", "json", "--page", "index.html"} << 1 << QByteArray("{");
    QTest::newRow("inputs from the file")
        << QByteArray("format = \"csv\"\npage = [\"index.html\"]\n") << QByteArray() << QStringList() << 1 << header;
    QTest::newRow("a repeatable key replaced by the command line")
        << QByteArray("format = \"csv\"\nbroken-only = true\npage = [\"index.html\"]\n") << QByteArray()
        << QStringList{"--page", "a.html"} << 0 << QByteArray("url,verdict,status,category,final_url,time_ms,detail,source,warnings\r\n");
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
        QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("korvel-check.toml")), defaultFile));
    if (!otherFile.isEmpty())
        QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("other/settings.toml")), otherFile));
    const Run run = runIn(m_site.path(), arguments << QStringLiteral("--no-progress"));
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
    // Only a file named with --config may set logins.
    QTest::newRow("a login's password is never repeated")
        << QByteArray("basic-auth = [\"alice-s3cret\"]\n") << QStringList{"--config", "korvel-check.toml"} + page
        << QByteArray("korvel-check: korvel-check.toml:1: key 'basic-auth': invalid value for --basic-auth: ");
    QTest::newRow("nor a header's token")
        << QByteArray("header = [\"Authorization Bearer s3cret\"]\n") << page
        << QByteArray("korvel-check: korvel-check.toml:1: key 'header': invalid value for --header: ");
    QTest::newRow("a host's unset variable is named, its host is not asked")
        << QByteArray("[hosts.\"127.0.0.2\"]\nheader = [\"Authorization: Bearer ${KORVEL_TEST_UNSET}\"]\n")
        << QStringList{"--config", "korvel-check.toml", QString::fromLatin1(m_server.url("/"))}
        << QByteArray("korvel-check: korvel-check.toml:2: host '127.0.0.2': key 'header': environment variable "
                      "KORVEL_TEST_UNSET is not set\n");
    QTest::newRow("a host's table with a port")
        << QByteArray("[hosts.\"127.0.0.2:80\"]\ntimeout = 1\n") << page
        << QByteArray("korvel-check: korvel-check.toml:1: host '127.0.0.2:80': not a host name (no scheme, port or "
                      "path; ports are ignored)\n");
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
        QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("korvel-check.toml")), file));
    const qsizetype before = m_server.requests().size();
    const Run run = runIn(m_site.path(), arguments);
    QCOMPARE(m_server.requests().size(), before);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(message), run.err.constData());
    QVERIFY(!run.err.contains("s3cret"));
    QCOMPARE(run.out, QByteArray());
}

// Each key a found file may not set, and each path that leaves its folder,
// stops the run before anything is read or written; the same file named with
// --config is read as it is. Paths are relative to BASE, the folder the site
// is in.
void TstConfigRun::foundFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("refusal"); // the found file's message; empty when it is accepted
    QTest::addColumn<int>("exitCode");       // of the run once the file is accepted
    QTest::addColumn<QString>("written");    // the file that run writes, if any

    const QByteArray page = "page = [\"index.html\"]\n";
    const QByteArray hint = ". To use it, name the file: --config korvel-check.toml\n";
    const auto refused = [&](int line, const QByteArray &key, const QByteArray &why) {
        return "korvel-check: korvel-check.toml:" + QByteArray::number(line) + ": key '" + key + "' " + why
               + "; a file found in the current folder may not set it" + hint;
    };
    const auto outside = [&](int line, const QByteArray &key, const QByteArray &why) {
        return "korvel-check: korvel-check.toml:" + QByteArray::number(line) + ": key '" + key + "': " + why
               + "; a file found in the current folder may name only files inside it" + hint;
    };
    const QByteArray where = "decides where requests go";
    const QByteArray logins = "decides which logins are sent";
    const QByteArray nowhere = "http://127.0.0.1:" + QByteArray::number(closedPort());

    QTest::newRow("proxy") << page + "proxy = \"" + nowhere + "\"\n" << refused(2, "proxy", where) << 1 << QString();
    QTest::newRow("no-proxy") << page + "no-proxy = \"*\"\n" << refused(2, "no-proxy", where) << 1 << QString();
    QTest::newRow("ca-file") << page + "ca-file = [\"ca.pem\"]\n"
                             << refused(2, "ca-file", "decides which servers are trusted") << 1 << QString();
    QTest::newRow("netrc") << page + "netrc = true\n" << refused(2, "netrc", logins) << 1 << QString();
    QTest::newRow("basic-auth") << page + "basic-auth = [\"alice:s3cret\"]\n" << refused(2, "basic-auth", logins) << 1
                                << QString();
    QTest::newRow("remap") << page + "remap = ['^http://a\\.example/ http://b.example/']\n" << refused(2, "remap", where)
                           << 1 << QString();
    QTest::newRow("scope") << page + "scope = [\"http://127.0.0.1/\"]\n" << refused(2, "scope", where) << 1 << QString();
    QTest::newRow("sitemap") << page + "sitemap = [\"" + nowhere + "/sitemap.xml\"]\n" << refused(2, "sitemap", where)
                             << 1 << QString();
    QTest::newRow("page: a web page")
        << "page = [\n  \"index.html\",\n  \"" + nowhere + "/\",\n]\n" << outside(3, "page", "item 2 is a URL") << 1
        << QString();
    QTest::newRow("header: Host")
        << page + "header = [\"Host: 127.0.0.3\"]\n"
        << "korvel-check: korvel-check.toml:2: key 'header': item 1 is a Host header, which decides whose cookies a "
           "request carries; a file found in the current folder may not set it" + hint
        << 1 << QString();

    QTest::newRow("a host's basic-auth")
        << page + "[hosts.\"127.0.0.2\"]\nbasic-auth = [\"alice:s3cret\"]\n"
        << "korvel-check: korvel-check.toml:3: host '127.0.0.2': key 'basic-auth' " + logins
               + "; a file found in the current folder may not set it" + hint
        << 1 << QString();
    QTest::newRow("a host's header that reads the environment")
        << page + "[hosts.\"127.0.0.2\"]\nheader = [\"X-Leak: ${HOME}\"]\n"
        << "korvel-check: korvel-check.toml:3: host '127.0.0.2': key 'header': item 1 reads the environment variable "
           "HOME; a file found in the current folder may not send the environment's values" + hint
        << 1 << QString();
    QTest::newRow("page outside") << QByteArray("page = [\"../elsewhere.html\"]\n")
                                  << outside(1, "page", "'../elsewhere.html' leads out of the current folder") << 0
                                  << QString();
    QTest::newRow("output: absolute")
        << page + "format = \"csv\"\noutput = \"BASE/outside/report.csv\"\n"
        << outside(3, "output", "'BASE/outside/report.csv' is an absolute path") << 1 << "outside/report.csv";
    QTest::newRow("output: up and out")
        << page + "output = \"../report.txt\"\n" << outside(2, "output", "'../report.txt' leads out of the current folder")
        << 1 << "report.txt";
    QTest::newRow("output: into a linked folder")
        << page + "output = \"out/report.txt\"\n"
        << outside(2, "output", "'out/report.txt' leads out of the current folder through a symbolic link") << 1
        << "outside/report.txt";
    QTest::newRow("cache: up and out")
        << page + "cache = \"../links.cache\"\n" << outside(2, "cache", "'../links.cache' leads out of the current folder")
        << 1 << "links.cache";
    QTest::newRow("cookie-jar: into a linked folder")
        << page + "cookie-jar = \"out/jar.txt\"\n"
        << outside(2, "cookie-jar", "'out/jar.txt' leads out of the current folder through a symbolic link") << 1
        << "outside/jar.txt";

    QTest::newRow("files written inside are accepted")
        << page + "output = \"sub/../report.txt\"\ncache = \"links.cache\"\ncookie-jar = \"jar.txt\"\n" << QByteArray()
        << 1 << "site/report.txt";
    QTest::newRow("local inputs inside are accepted")
        << QByteArray("page = [\"./index.html\"]\nfile = [\"urls.txt\"]\nheader = [\"Accept-Language: en\"]\n")
        << QByteArray() << 1 << QString();
    QTest::newRow("hosts' settings of how their requests are made are accepted")
        << page + "[hosts.\"*.example.org\"]\ntimeout = 2\nheader = [\"Authorization: Bearer public\"]\n"
                  "blocked = [403]\n"
        << QByteArray() << 1 << QString();
}

void TstConfigRun::foundFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, refusal);
    QFETCH(int, exitCode);
    QFETCH(QString, written);

    const QByteArray base = QFile::encodeName(m_base->path());
    file.replace("BASE", base);
    refusal.replace("BASE", base);
    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("korvel-check.toml")), file));
    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("ca.pem")), "-----BEGIN CERTIFICATE-----\n"));
    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("urls.txt")), "a.html\n"));
    QVERIFY(writeTestFile(m_base->filePath(QStringLiteral("elsewhere.html")), "no links\n"));
    m_site.mkdir(QStringLiteral("sub"));
    const QString target = written.isEmpty() ? QString() : m_base->filePath(written);

    const Run found = runIn(m_site.path(), {QStringLiteral("--no-progress")});
    if (refusal.isEmpty()) {
        QVERIFY2(found.exitCode == exitCode, found.err.constData());
    } else {
        QCOMPARE(found.exitCode, 2);
        QCOMPARE(found.err, refusal);
        QCOMPARE(found.out, QByteArray());
        QVERIFY(target.isEmpty() || !QFileInfo::exists(target));
    }

    if (!target.isEmpty())
        QFile::remove(target);
    const Run named = runIn(m_site.path(), {QStringLiteral("--config"), QStringLiteral("korvel-check.toml"),
                                            QStringLiteral("--no-progress")});
    QVERIFY2(named.exitCode == exitCode, named.err.constData());
    QVERIFY2(!named.err.contains("korvel-check.toml:"), named.err.constData());
    QVERIFY(target.isEmpty() || QFileInfo::exists(target));
    QVERIFY(!named.err.contains("s3cret") && !found.err.contains("s3cret"));
}

// A refused file is refused before any request. Each file would have sent
// the server the command line's X-Token header, or, with its Host header, the
// cookie that the command line's jar holds for 127.0.0.3; the server hears
// nothing.
void TstConfigRun::refusedFileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments");

    const QByteArray server = m_server.url("/");
    const QStringList token{"-H", "X-Token: s3cret"};
    QTest::newRow("a web page") << "page = [\"" + server + "\"]\n" << token + QStringList{"index.html"};
    QTest::newRow("a proxy") << "proxy = \"" + m_server.url("") + "\"\n"
                             << token + QStringList{"http://127.0.0.3:1/"};
    QTest::newRow("a remap") << "remap = ['^http://127\\.0\\.0\\.3:1/ " + server + "']\n"
                             << token + QStringList{"http://127.0.0.3:1/"};
    QTest::newRow("a sitemap") << "sitemap = [\"" + m_server.url("/sitemap.xml") + "\"]\n"
                               << token + QStringList{"index.html"};
    QTest::newRow("a Host header, for the jar's cookies of another host")
        << QByteArray("header = [\"Host: 127.0.0.3\"]\n") << QStringList{"--cookie-jar", "jar.txt", "server.html"};
}

void TstConfigRun::refusedFileSendsNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);

    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("korvel-check.toml")), file));
    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("server.html")), "<a href=\"" + m_server.url("/") + "\">s</a>\n"));
    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("jar.txt")), "127.0.0.3\tFALSE\t/\tFALSE\t0\tsession\ts3cret\n"));
    const qsizetype before = m_server.requests().size();
    const Run run = runIn(m_site.path(), arguments << QStringLiteral("--no-progress"));
    QCOMPARE(m_server.requests().size(), before);
    QVERIFY2(run.exitCode == 2, run.err.constData());
}

// A named file's hosts' tables in a run, 127.0.0.2 and 127.0.0.3 standing
// for two hosts: host a's headers (a token from the environment among them)
// and User-Agent go to a only, also where a redirect from b leads there, and
// never to b where one from a leads; the command line's headers follow their
// own rule (a Cookie only to the link's origin) and give way to a host's of
// the same name; b's time limit and accepted codes take the place of the
// command line's and the file's.
void TstConfigRun::hostTablesInARun()
{
    LoopbackServer a;
    LoopbackServer b;
    QVERIFY(a.start(QHostAddress(QStringLiteral("127.0.0.2"))));
    QVERIFY(b.start(QHostAddress(QStringLiteral("127.0.0.3"))));
    QByteArrayList arrived;
    const auto handler = [&](const QByteArray &name) {
        return [&, name](const LoopbackServer::Request &request) {
            QByteArray line = name + ' ' + request.path;
            for (const QByteArray field : {"User-Agent", "Authorization", "X-Team", "X-Run", "Cookie"}) {
                if (const QByteArray value = fieldOf(request.bytes, field); !value.isNull())
                    line += ' ' + field + '=' + value;
            }
            arrived += line;
            if (request.path == "/away")
                return LoopbackServer::Reply{LoopbackServer::answer(302, "Location: " + b.url("/landed") + "\r\n")};
            if (request.path == "/to-a")
                return LoopbackServer::Reply{LoopbackServer::answer(302, "Location: " + a.url("/landed") + "\r\n")};
            if (request.path == "/slow")
                return LoopbackServer::Reply{LoopbackServer::answer(200), 2000};
            return LoopbackServer::Reply{LoopbackServer::answer(name == "b" ? 403 : 200)};
        };
    };
    a.setHandler(handler("a"));
    b.setHandler(handler("b"));

    QVERIFY(writeTestFile(m_site.filePath(QStringLiteral("hosts.toml")),
                          "timeout = 20\n"
                          "\n"
                          "[hosts.\"127.0.0.2\"]\n"
                          "header = [\"Authorization: Bearer ${KORVEL_TEST_TOKEN}\", \"x-team: docs\"]\n"
                          "user-agent = \"docs-ci/1\"\n"
                          "\n"
                          "[hosts.\"127.0.0.3\"]\n"
                          "timeout = 0.3\n"
                          "accept = \"200..299,403\"\n"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_TEST_TOKEN"), QStringLiteral("t0ken"));
    // --no-recheck: the slow URL's timeout is judged at once, asked once.
    QStringList arguments{"--config", "hosts.toml", "--no-progress", "--format", "json", "-j", "1", "--timeout", "10",
                          "--no-recheck", "-H", "X-Team: run", "-H", "X-Run: 1", "-H", "Cookie: run=1"};
    const QByteArrayList paths{"a/in", "a/away", "b/to-a", "b/slow"};
    for (const QByteArray &path : paths)
        arguments.append(QString::fromLatin1((path.startsWith('a') ? a : b).url(path.mid(1))));
    const Run run = runProgram(arguments, {}, m_site.path(), environment);
    QVERIFY2(run.exitCode == 1, run.err.constData());
    QVERIFY(!run.out.contains("t0ken") && !run.err.contains("t0ken"));

    const QByteArray ownA = " User-Agent=docs-ci/1 Authorization=Bearer t0ken X-Team=docs X-Run=1";
    const QByteArray theRuns = " User-Agent=korvel-check/";
    std::sort(arrived.begin(), arrived.end());
    QCOMPARE(arrived.size(), 6);
    QCOMPARE(arrived.at(0), "a /away" + ownA + " Cookie=run=1");
    QCOMPARE(arrived.at(1), "a /in" + ownA + " Cookie=run=1");
    QCOMPARE(arrived.at(2), "a /landed" + ownA);
    QVERIFY2(arrived.at(3).startsWith("b /landed" + theRuns) && arrived.at(3).endsWith(" X-Team=run X-Run=1"),
             arrived.at(3).constData());
    QVERIFY2(arrived.at(4).startsWith("b /slow" + theRuns) && arrived.at(4).endsWith(" X-Team=run X-Run=1 Cookie=run=1"),
             arrived.at(4).constData());
    QVERIFY2(arrived.at(5).startsWith("b /to-a" + theRuns) && arrived.at(5).endsWith(" X-Team=run X-Run=1 Cookie=run=1"),
             arrived.at(5).constData());

    QStringList verdicts;
    for (const QJsonValue result : QJsonDocument::fromJson(run.out).object().value(u"results").toArray()) {
        const QJsonObject object = result.toObject();
        verdicts.append(object.value(u"verdict").toString() + u' ' + object.value(u"detail").toString());
    }
    QCOMPARE(verdicts, (QStringList{QStringLiteral("ok "), QStringLiteral("ok "), QStringLiteral("ok "),
                                    QStringLiteral("broken timed out after 0.3 s waiting for the answer")}));
}

QTEST_GUILESS_MAIN(TstConfigRun)
#include "tst_configrun.moc"
#include "testfiles.h"
