// The real korvel-check run as a process against a fake GitHub: github.com
// and api.github.com are servers of ours on 127.0.0.1, with certificates of a
// test authority the run trusts (--ca-file), reached only through a proxy of
// ours that tunnels those two names to them and looks no name up. With a
// token (GITHUB_TOKEN or --github-token-file) repositories, files and
// folders are asked of the API, the token only there; without one they are
// pages, and a 404 hints at a private repository. A file's #L10 and a
// Markdown file's headings are checked as GitHub shows them. The token
// never appears in any output.
#include "forwardproxy.h"
#include "programrun.h"
#include "scriptedserver.h"
#include "testpki.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr const char *Token = "ghp_Fake0Token1For2Tests3";

QByteArray answer(const QByteArray &status, const QByteArray &type, const QByteArray &body,
                  const QByteArray &more = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n" + more + "Connection: close\r\n\r\n" + body;
}

QByteArray page(const QByteArray &title)
{
    return answer("200 OK", "text/html", "<!doctype html><title>" + title + "</title><p>" + title);
}

QByteArray raw(const QByteArray &contents)
{
    return answer("200 OK", "application/vnd.github.raw", contents);
}

QByteArray json(const QByteArray &body)
{
    return answer("200 OK", "application/json; charset=utf-8", body);
}

// Twelve lines of C.
const QByteArray CodeFile = "#include <stdio.h>\n\nint main(void)\n{\n    int a = 1;\n    int b = 2;\n"
                            "    int c = a + b;\n    printf(\"%d\\n\", c);\n    return 0;\n}\n\n/* end */\n";

const QByteArray Readme = "# Kit\n\nA kit.\n\n## Installation\n\nRun it.\n\n## Usage\n\n<a id=\"Raw\"></a>\n";

// The request line and header of every request a server saw.
QByteArrayList headersOf(const ScriptedServer &server)
{
    QByteArrayList heads;
    for (const QByteArray &request : server.requests())
        heads.append(request.left(request.indexOf("\r\n\r\n")));
    return heads;
}

// The paths of the requests (the request lines' second fields).
QByteArrayList pathsOf(const ScriptedServer &server)
{
    QByteArrayList paths;
    for (const QByteArray &head : headersOf(server))
        paths.append(head.left(head.indexOf("\r\n")).split(' ').value(1));
    return paths;
}

QProcessEnvironment environmentWith(const QByteArray &token)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GITHUB_TOKEN"));
    if (!token.isNull())
        environment.insert(QStringLiteral("GITHUB_TOKEN"), QString::fromLatin1(token));
    // The proxy is asked for every name; should anything get past it, no
    // look-up leaves the machine.
    environment.insert(QStringLiteral("RES_OPTIONS"), QStringLiteral("attempts:0"));
    return environment;
}

} // namespace

class TstGitHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void links_data();
    void links();
    void crawledLinks();
    void tokenOnlyToTheApi();
    void tokenNeverShown_data();
    void tokenNeverShown();
    void tokenFile_data();
    void tokenFile();
    void foundConfigNamesNoTokenFile();

private:
    // A run through the proxy, trusting the test authority, in the test's folder.
    Run check(const QStringList &arguments, const QByteArray &token, const QString &workDir = {});

    TestPki m_pki;
    TestPki::Identity m_identity;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_authority;
    std::unique_ptr<ScriptedServer> m_web; // github.com
    std::unique_ptr<ScriptedServer> m_api; // api.github.com
    std::unique_ptr<ForwardProxy> m_proxy;
};

void TstGitHub::initTestCase()
{
    QVERIFY2(m_pki.isValid(), qPrintable(m_pki.errorString()));
    m_identity = m_pki.issue(QStringLiteral("DNS:github.com,DNS:api.github.com"));
    QVERIFY(m_identity.isValid());
}

void TstGitHub::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_authority = m_dir->filePath(QStringLiteral("authority.pem"));
    QFile authority(m_authority);
    QVERIFY(authority.open(QIODevice::WriteOnly));
    authority.write(m_pki.authority().toPem());
    authority.close();

    m_web = std::make_unique<ScriptedServer>();
    QVERIFY(m_web->startTls(m_identity.certificate, m_identity.key));
    m_web->answer("/octo/kit", page("kit"));
    m_web->answer("/octo/kit/blob/main/src/a.c", page("a.c"));
    m_web->answer("/octo/kit/blob/main/README.md", page("README"));
    m_web->answer("/octo/kit/tree/main/docs", page("docs"));
    m_web->answer("/octo/kit/issues/1", page("issue"));
    m_web->answer("/octo/kit/issues/2", answer("302 Found", "text/html", "", "Location: https://api.github.com/repos/octo/leak\r\n"));
    // A private repository's pages, and a missing one's, are answered 404 (the server's default).

    m_api = std::make_unique<ScriptedServer>();
    QVERIFY(m_api->startTls(m_identity.certificate, m_identity.key));
    m_api->answer("/repos/octo/kit", json("{\"full_name\":\"octo/kit\"}"));
    m_api->answer("/repos/octo/private", json("{\"full_name\":\"octo/private\",\"private\":true}"));
    m_api->answer("/repos/octo/refused", answer("401 Unauthorized", "application/json", "{\"message\":\"Bad credentials\"}"));
    m_api->answer("/repos/octo/kit/contents/src/a.c?ref=main", raw(CodeFile));
    m_api->answer("/repos/octo/kit/contents/README.md?ref=main", raw(Readme));
    m_api->answer("/repos/octo/kit/contents/docs?ref=main", json("[{\"name\":\"a.md\",\"type\":\"file\"}]"));
    m_api->answer("/repos/octo/kit/contents/a.c?ref=feature/x", raw(CodeFile));
    m_api->answer("/repos/octo/leak", json("{}"));

    m_proxy = std::make_unique<ForwardProxy>();
    QVERIFY(m_proxy->start());
    m_proxy->route(QStringLiteral("github.com"), 443, m_web->port());
    m_proxy->route(QStringLiteral("api.github.com"), 443, m_api->port());
}

Run TstGitHub::check(const QStringList &arguments, const QByteArray &token, const QString &workDir)
{
    QStringList all{QStringLiteral("--no-config"), QStringLiteral("--proxy"), QString::fromLatin1(m_proxy->url()),
                    QStringLiteral("--ca-file"), m_authority};
    all += arguments;
    return runProgram(all, {}, workDir.isEmpty() ? m_dir->path() : workDir, environmentWith(token));
}

void TstGitHub::links_data()
{
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("fragments"); // --check-fragments
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QByteArrayList>("apiAsked"); // the paths asked of the API, in order
    QTest::addColumn<bool>("pageAsked");          // whether github.com was asked

    const QString site = QStringLiteral("https://github.com/octo/");
    const QString hint = QStringLiteral("private? set GITHUB_TOKEN");
    const QString ok = QStringLiteral("ok");
    const QString broken = QStringLiteral("broken");
    using Paths = QByteArrayList;

    QTest::newRow("repository, with a token") << true << false << site + "kit" << ok << QString()
                                              << Paths{"/repos/octo/kit"} << false;
    QTest::newRow("repository, trailing slash") << true << false << site + "kit/" << ok << QString()
                                                << Paths{"/repos/octo/kit"} << false;
    QTest::newRow("repository, without a token: its page") << false << false << site + "kit" << ok << QString()
                                                           << Paths{} << true;
    QTest::newRow("missing, without a token: the hint") << false << false << site + "missing" << broken << hint
                                                        << Paths{} << true;
    QTest::newRow("private, without a token: the hint") << false << false << site + "private" << broken << hint
                                                        << Paths{} << true;
    QTest::newRow("private, with a token") << true << false << site + "private" << ok << QString()
                                           << Paths{"/repos/octo/private"} << false;
    QTest::newRow("missing, with a token: no hint") << true << false << site + "missing" << broken << QString()
                                                    << Paths{"/repos/octo/missing"} << false;
    QTest::newRow("token refused") << true << false << site + "refused" << broken
                                   << QStringLiteral("the GitHub token was refused") << Paths{"/repos/octo/refused"}
                                   << false;
    QTest::newRow("file") << true << false << site + "kit/blob/main/src/a.c" << ok << QString()
                          << Paths{"/repos/octo/kit/contents/src/a.c?ref=main"} << false;
    QTest::newRow("missing file: every split of the ref tried")
        << true << false << site + "kit/blob/main/src/gone.c" << broken << QString()
        << Paths{"/repos/octo/kit/contents/src/gone.c?ref=main", "/repos/octo/kit/contents/gone.c?ref=main/src"}
        << false;
    QTest::newRow("ref with a slash") << true << false << site + "kit/blob/feature/x/a.c" << ok << QString()
                                      << Paths{"/repos/octo/kit/contents/x/a.c?ref=feature",
                                               "/repos/octo/kit/contents/a.c?ref=feature/x"}
                                      << false;
    QTest::newRow("ref with a slash, a line") << true << true << site + "kit/blob/feature/x/a.c#L12" << ok << QString()
                                              << Paths{"/repos/octo/kit/contents/x/a.c?ref=feature",
                                                       "/repos/octo/kit/contents/a.c?ref=feature/x"}
                                              << false;
    QTest::newRow("ref with a slash, past the end") << true << true << site + "kit/blob/feature/x/a.c#L13" << broken
                                                    << QStringLiteral("fragment #L13 not found")
                                                    << Paths{"/repos/octo/kit/contents/x/a.c?ref=feature",
                                                             "/repos/octo/kit/contents/a.c?ref=feature/x"}
                                                    << false;
    QTest::newRow("line") << true << true << site + "kit/blob/main/src/a.c#L10" << ok << QString()
                          << Paths{"/repos/octo/kit/contents/src/a.c?ref=main"} << false;
    QTest::newRow("last line") << true << true << site + "kit/blob/main/src/a.c#L12" << ok << QString()
                               << Paths{"/repos/octo/kit/contents/src/a.c?ref=main"} << false;
    QTest::newRow("lines") << true << true << site + "kit/blob/main/src/a.c#L10-L12" << ok << QString()
                           << Paths{"/repos/octo/kit/contents/src/a.c?ref=main"} << false;
    QTest::newRow("line past the end") << true << true << site + "kit/blob/main/src/a.c#L13" << broken
                                       << QStringLiteral("fragment #L13 not found")
                                       << Paths{"/repos/octo/kit/contents/src/a.c?ref=main"} << false;
    QTest::newRow("lines past the end") << true << true << site + "kit/blob/main/src/a.c#L10-L20" << broken
                                        << QStringLiteral("fragment #L10-L20 not found")
                                        << Paths{"/repos/octo/kit/contents/src/a.c?ref=main"} << false;
    QTest::newRow("line, without a token: not judged") << false << true << site + "kit/blob/main/src/a.c#L99" << ok
                                                       << QString() << Paths{} << true;
    QTest::newRow("folder") << true << false << site + "kit/tree/main/docs" << ok << QString()
                            << Paths{"/repos/octo/kit/contents/docs?ref=main"} << false;
    QTest::newRow("folder, its fragment not judged") << true << true << site + "kit/tree/main/docs#anything" << ok
                                                     << QString() << Paths{"/repos/octo/kit/contents/docs?ref=main"}
                                                     << false;
    QTest::newRow("Markdown heading") << true << true << site + "kit/blob/main/README.md#installation" << ok
                                      << QString() << Paths{"/repos/octo/kit/contents/README.md?ref=main"} << false;
    QTest::newRow("Markdown heading with user-content-")
        << true << true << site + "kit/blob/main/README.md#user-content-installation" << ok << QString()
        << Paths{"/repos/octo/kit/contents/README.md?ref=main"} << false;
    QTest::newRow("Markdown heading in another case") << true << true << site + "kit/blob/main/README.md#Usage" << ok
                                                      << QString()
                                                      << Paths{"/repos/octo/kit/contents/README.md?ref=main"} << false;
    QTest::newRow("Markdown raw anchor") << true << true << site + "kit/blob/main/README.md#user-content-Raw" << ok
                                         << QString() << Paths{"/repos/octo/kit/contents/README.md?ref=main"} << false;
    QTest::newRow("Markdown heading missing") << true << true << site + "kit/blob/main/README.md#nowhere" << broken
                                              << QStringLiteral("fragment #nowhere not found")
                                              << Paths{"/repos/octo/kit/contents/README.md?ref=main"} << false;
    QTest::newRow("rendered Markdown has no lines") << true << true << site + "kit/blob/main/README.md#L1" << broken
                                                    << QStringLiteral("fragment #L1 not found")
                                                    << Paths{"/repos/octo/kit/contents/README.md?ref=main"} << false;
    QTest::newRow("Markdown shown plain has lines")
        << true << true << site + "kit/blob/main/README.md?plain=1#L11" << ok << QString()
        << Paths{"/repos/octo/kit/contents/README.md?ref=main"} << false;
    QTest::newRow("issue: a page, token or not") << true << false << site + "kit/issues/1" << ok << QString()
                                                 << Paths{} << true;
}

void TstGitHub::links()
{
    QFETCH(bool, token);
    QFETCH(bool, fragments);
    QFETCH(QString, url);
    QFETCH(QString, verdict);
    QFETCH(QString, detail);
    QFETCH(QByteArrayList, apiAsked);
    QFETCH(bool, pageAsked);

    QStringList arguments{QStringLiteral("--format"), QStringLiteral("json"), url};
    if (fragments)
        arguments.prepend(QStringLiteral("--check-fragments"));
    const Run run = check(arguments, token ? QByteArray(Token) : QByteArray());
    QVERIFY2(run.exitCode == (verdict == u"ok" ? 0 : 1), run.err.constData());
    const QJsonArray results = QJsonDocument::fromJson(run.out).object().value(u"results").toArray();
    QCOMPARE(results.size(), 1);
    const QJsonObject result = results.first().toObject();
    QCOMPARE(result.value(u"verdict").toString(), verdict);
    QCOMPARE(result.value(u"detail").toString(), detail);
    // The link is what the report shows, not the API's address.
    QCOMPARE(result.value(u"final_url").toString(), url);
    QCOMPARE(pathsOf(*m_api), apiAsked);
    QCOMPARE(!m_web->requests().isEmpty(), pageAsked);
}

void TstGitHub::crawledLinks()
{
    // A crawl checks the links outside its scope while it goes on (those of
    // the pages past the start): those to GitHub go through the API, the
    // ref's next segment asked too, and each is reported once the crawl
    // ends, which here waits for a page of the site until the API has
    // answered all five requests.
    m_web->answer("/site/", answer("200 OK", "text/html", "<a href=\"more\">more</a> <a href=\"slow\">slow</a>"));
    m_web->answer("/site/more", answer("200 OK", "text/html",
                                       "<a href=\"https://github.com/octo/private\">p</a>"
                                       "<a href=\"https://github.com/octo/kit/blob/feature/x/a.c\">a</a>"
                                       "<a href=\"https://github.com/octo/kit/blob/main/src/gone.c\">g</a>"));
    m_web->stall("/site/slow", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4\r\nConnection: close\r\n\r\n",
                 "slow");
    // Whichever comes last, the stall or the API's fifth answer, ends it.
    auto stalled = std::make_shared<bool>(false);
    const auto releaseOnceAnswered = [this, stalled] {
        if (*stalled && m_api->requests().size() == 5)
            m_web->release();
    };
    m_web->when(ScriptedServer::Moment::Stalled, [stalled, releaseOnceAnswered] {
        *stalled = true;
        releaseOnceAnswered();
    });
    m_api->when(ScriptedServer::Moment::Closed, releaseOnceAnswered);
    // Were the checks left until the crawl ends, the stalled page would time out.
    const Run run = check({QStringLiteral("--recurse"), QStringLiteral("--timeout"), QStringLiteral("5"),
                           QStringLiteral("--format"), QStringLiteral("json"),
                           QStringLiteral("https://github.com/site/")},
                          Token);
    QCOMPARE(run.exitCode, 1);
    QMap<QString, QString> verdicts;
    for (const QJsonValue &result : QJsonDocument::fromJson(run.out).object().value(u"results").toArray())
        verdicts.insert(result[u"url"].toString(), result[u"verdict"].toString());
    const QMap<QString, QString> expected{{"https://github.com/site/", "ok"},
                                          {"https://github.com/site/more", "ok"},
                                          {"https://github.com/site/slow", "ok"},
                                          {"https://github.com/octo/private", "ok"},
                                          {"https://github.com/octo/kit/blob/feature/x/a.c", "ok"},
                                          {"https://github.com/octo/kit/blob/main/src/gone.c", "broken"}};
    QCOMPARE(verdicts, expected);
    QByteArrayList asked = pathsOf(*m_api);
    std::sort(asked.begin(), asked.end());
    QCOMPARE(asked, (QByteArrayList{"/repos/octo/kit/contents/a.c?ref=feature/x", "/repos/octo/kit/contents/gone.c?ref=main/src",
                                    "/repos/octo/kit/contents/src/gone.c?ref=main",
                                    "/repos/octo/kit/contents/x/a.c?ref=feature", "/repos/octo/private"}));
    QByteArrayList pages = pathsOf(*m_web);
    std::sort(pages.begin(), pages.end());
    // None of the GitHub links' pages.
    QCOMPARE(pages, (QByteArrayList{"/robots.txt", "/site/", "/site/more", "/site/slow"}));
}

void TstGitHub::tokenOnlyToTheApi()
{
    // Every request to the API carries the token, with a User-Agent and the
    // API's version; no request to github.com carries it, nor one a redirect
    // from there leads to the API with.
    const Run run = check({QStringLiteral("--header"), QStringLiteral("Accept: text/html"),
                           QStringLiteral("https://github.com/octo/kit"), QStringLiteral("https://github.com/octo/kit/issues/1"),
                           QStringLiteral("https://github.com/octo/kit/issues/2")},
                          Token);
    QCOMPARE(run.exitCode, 0);
    const QByteArrayList api = headersOf(*m_api);
    QCOMPARE(api.size(), 2);
    const QByteArray bearer = QByteArray("Authorization: Bearer ") + Token;
    const QByteArray toRepository = api.at(api.at(0).startsWith("HEAD /repos/octo/kit ") ? 0 : 1);
    const QByteArray redirected = api.at(api.at(0).startsWith("HEAD /repos/octo/kit ") ? 1 : 0);
    QVERIFY2(toRepository.startsWith("HEAD /repos/octo/kit "), toRepository.constData());
    const QByteArrayList lines = toRepository.split('\n');
    const auto has = [&](const QByteArray &line) { return lines.contains(line + '\r') || lines.endsWith(line); };
    QVERIFY2(has(bearer), toRepository.constData());
    QVERIFY2(has("Accept: application/vnd.github.raw+json"), toRepository.constData());
    QVERIFY2(!toRepository.contains("text/html"), toRepository.constData()); // the API's own Accept alone
    QVERIFY2(has("X-GitHub-Api-Version: 2022-11-28"), toRepository.constData());
    QVERIFY2(toRepository.contains("\r\nUser-Agent: korvel-check/"), toRepository.constData());
    QVERIFY2(redirected.startsWith("HEAD /repos/octo/leak "), redirected.constData());
    QVERIFY2(!redirected.contains(Token), redirected.constData());
    QCOMPARE(m_web->requests().size(), 2);
    for (const QByteArray &request : headersOf(*m_web)) {
        QVERIFY2(!request.contains(Token), request.constData());
        QVERIFY2(!request.contains("Authorization"), request.constData());
    }
    // The proxy saw only the tunnels' CONNECT lines, never a header inside them.
    for (const QByteArray &request : m_proxy->requests())
        QVERIFY2(!request.contains(Token), request.constData());
}

void TstGitHub::tokenNeverShown_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("file"); // --github-token-file instead of GITHUB_TOKEN
    for (const char *format : {"text", "json", "jsonl", "csv", "junit", "markdown", "html", "sarif"}) {
        QTest::addRow("%s, GITHUB_TOKEN", format) << QString::fromLatin1(format) << false;
        QTest::addRow("%s, --github-token-file", format) << QString::fromLatin1(format) << true;
    }
}

void TstGitHub::tokenNeverShown()
{
    // Broken and fine GitHub links of every kind, a refused token among
    // them: the token reaches the API, and no output shows it.
    QFETCH(QString, format);
    QFETCH(bool, file);
    QStringList arguments{QStringLiteral("--check-fragments"), QStringLiteral("--format"), format};
    if (file) {
        QFile tokenFile(m_dir->filePath(QStringLiteral("token")));
        QVERIFY(tokenFile.open(QIODevice::WriteOnly));
        tokenFile.write(QByteArray(Token) + "\n");
        tokenFile.close();
        arguments += {QStringLiteral("--github-token-file"), tokenFile.fileName()};
    }
    arguments += {QStringLiteral("https://github.com/octo/kit"), QStringLiteral("https://github.com/octo/missing"),
                  QStringLiteral("https://github.com/octo/refused"),
                  QStringLiteral("https://github.com/octo/kit/blob/main/src/a.c#L13"),
                  QStringLiteral("https://github.com/octo/kit/blob/main/README.md#nowhere"),
                  QStringLiteral("https://github.com/octo/kit/issues/2")};
    const Run run = check(arguments, file ? QByteArray() : QByteArray(Token));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.out.contains(Token), run.out.constData());
    QVERIFY2(!run.err.contains(Token), run.err.constData());
    QVERIFY(headersOf(*m_api).first().contains(QByteArray("Authorization: Bearer ") + Token));
}

void TstGitHub::tokenFile_data()
{
    QTest::addColumn<QByteArray>("contents"); // of the file named; null: no file there
    QTest::addColumn<QString>("named");       // the option's value, when not the file "token"
    QTest::addColumn<QByteArray>("environment"); // GITHUB_TOKEN; null: unset
    QTest::addColumn<QString>("error");       // the start of standard error; empty: the run goes on
    QTest::addColumn<QByteArray>("sent");     // the bearer token the API got

    const QString refused = QStringLiteral("korvel-check: invalid value '%1' for --github-token-file: ");
    QTest::newRow("one line") << QByteArray("fileToken9\n") << QString() << QByteArray() << QString()
                              << QByteArray("fileToken9");
    QTest::newRow("CR LF and blanks") << QByteArray("  fileToken9 \r\n\r\n") << QString() << QByteArray() << QString()
                                      << QByteArray("fileToken9");
    QTest::newRow("the file replaces GITHUB_TOKEN") << QByteArray("fileToken9") << QString() << QByteArray("envToken9")
                                                    << QString() << QByteArray("fileToken9");
    QTest::newRow("GITHUB_TOKEN alone") << QByteArray() << QString() << QByteArray("envToken9") << QString()
                                        << QByteArray("envToken9");
    QTest::newRow("blank GITHUB_TOKEN: none") << QByteArray() << QString() << QByteArray("  ") << QString()
                                              << QByteArray();
    QTest::newRow("GITHUB_TOKEN with a line break")
        << QByteArray() << QString() << QByteArray("envSecret9\nX-Injected: 1") << QStringLiteral(
               "korvel-check: GITHUB_TOKEN in the environment is refused: a token is one word of printable ASCII, "
               "without blanks or control characters")
        << QByteArray();
    QTest::newRow("no such file") << QByteArray() << QStringLiteral("missing") << QByteArray()
                                  << refused.arg(QStringLiteral("missing"))
                                         + QStringLiteral("cannot read it: No such file or directory")
                                  << QByteArray();
    QTest::newRow("a folder") << QByteArray() << QStringLiteral(".") << QByteArray()
                              << refused.arg(QStringLiteral(".")) + QStringLiteral("a file, not a folder")
                              << QByteArray();
    QTest::newRow("empty") << QByteArray("\n") << QString() << QByteArray()
                           << refused.arg(QStringLiteral("token")) + QStringLiteral("it holds no token") << QByteArray();
    QTest::newRow("two lines") << QByteArray("fileSecret9\nsecondSecret9\n") << QString() << QByteArray()
                               << refused.arg(QStringLiteral("token"))
                                      + QStringLiteral("it holds more than one line; a token file holds the token alone")
                               << QByteArray();
    QTest::newRow("a blank inside") << QByteArray("file Secret9\n") << QString() << QByteArray()
                                    << refused.arg(QStringLiteral("token"))
                                           + QStringLiteral("a token is one word of printable ASCII, without blanks "
                                                            "or control characters")
                                    << QByteArray();
    QTest::newRow("past ASCII") << QByteArray("fileSecret9\xc3\xa9") << QString() << QByteArray()
                                << refused.arg(QStringLiteral("token"))
                                       + QStringLiteral("a token is one word of printable ASCII, without blanks "
                                                        "or control characters")
                                << QByteArray();
    QTest::newRow("too long") << "fileSecret9" + QByteArray(5000, 'x') << QString() << QByteArray()
                              << refused.arg(QStringLiteral("token"))
                                     + QStringLiteral("it is longer than a token (at most 4096 bytes)")
                              << QByteArray();
}

void TstGitHub::tokenFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, named);
    QFETCH(QByteArray, environment);
    QFETCH(QString, error);
    QFETCH(QByteArray, sent);
    QStringList arguments;
    if (!contents.isEmpty()) {
        QFile file(m_dir->filePath(QStringLiteral("token")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        arguments += {QStringLiteral("--github-token-file"), QStringLiteral("token")};
    } else if (!named.isEmpty()) {
        arguments += {QStringLiteral("--github-token-file"), named};
    }
    arguments.append(QStringLiteral("https://github.com/octo/kit"));
    const Run run = check(arguments, environment);
    if (!error.isEmpty()) {
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith((error + u'\n').toUtf8()), run.err.constData());
        QVERIFY2(!run.err.contains("Secret9"), run.err.constData()); // nothing of the file or variable shown
        QVERIFY(run.out.isEmpty());
        QVERIFY(m_api->requests().isEmpty() && m_web->requests().isEmpty());
        return;
    }
    QVERIFY2(run.exitCode == 0, run.err.constData());
    if (sent.isEmpty()) {
        QVERIFY(m_api->requests().isEmpty());
        QCOMPARE(m_web->requests().size(), 1);
    } else {
        QCOMPARE(m_api->requests().size(), 1);
        QVERIFY2(headersOf(*m_api).first().split('\n').endsWith("Authorization: Bearer " + sent),
                 headersOf(*m_api).first().constData());
    }
}

void TstGitHub::foundConfigNamesNoTokenFile()
{
    // A korvel-check.toml found in a folder picks no secret to send: the
    // file may be anyone's, the token anything it names.
    QFile config(m_dir->filePath(QStringLiteral("korvel-check.toml")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("github-token-file = \"token\"\n");
    config.close();
    QFile token(m_dir->filePath(QStringLiteral("token")));
    QVERIFY(token.open(QIODevice::WriteOnly));
    token.write("fileSecret9\n");
    token.close();
    const Run run = runProgram({QStringLiteral("--proxy"), QString::fromLatin1(m_proxy->url()), QStringLiteral("--ca-file"),
                                m_authority, QStringLiteral("https://github.com/octo/kit")},
                               {}, m_dir->path(), environmentWith(QByteArray()));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("korvel-check: korvel-check.toml:1: key 'github-token-file' decides which logins are "
                                "sent; a file found in the current folder may not set it."),
             run.err.constData());
    QVERIFY(!run.err.contains("fileSecret9"));
    QVERIFY(m_api->requests().isEmpty() && m_web->requests().isEmpty());
    // Named, it is read.
    const Run named = runProgram({QStringLiteral("--config"), QStringLiteral("korvel-check.toml"), QStringLiteral("--proxy"),
                                  QString::fromLatin1(m_proxy->url()), QStringLiteral("--ca-file"), m_authority,
                                  QStringLiteral("https://github.com/octo/kit")},
                                 {}, m_dir->path(), environmentWith(QByteArray()));
    QVERIFY2(named.exitCode == 0, named.err.constData());
    QCOMPARE(m_api->requests().size(), 1);
    QVERIFY(m_api->requests().first().contains("\r\nAuthorization: Bearer fileSecret9\r\n"));
}

QTEST_GUILESS_MAIN(TstGitHub)
#include "tst_github.moc"
