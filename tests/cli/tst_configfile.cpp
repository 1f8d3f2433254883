// Reading korvel-check's configuration file: what each kind of key accepts,
// and that every mistake is refused with the file, the line and the key; and
// what a file found in the current folder, which nobody asked for, may set.
#include "cli/commandline.h"
#include "cli/configfile.h"
#include "cli/foundconfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Where = ConfigKey::Where;

const QList<ConfigKey> Keys = {
    {QStringLiteral("per-host"), ConfigKey::Type::Count, false, ConfigKey::Found::Free, Where::RunAndHosts},
    {QStringLiteral("timeout"), ConfigKey::Type::Number, false, ConfigKey::Found::Free, Where::RunAndHosts},
    {QStringLiteral("user-agent"), ConfigKey::Type::Text, false, ConfigKey::Found::Free},
    {QStringLiteral("page"), ConfigKey::Type::Text, true, ConfigKey::Found::Free},
    {QStringLiteral("broken-only"), ConfigKey::Type::Flag, false, ConfigKey::Found::Free},
    {QStringLiteral("header"), ConfigKey::Type::Text, true, ConfigKey::Found::Headers, Where::RunAndHosts},
    {QStringLiteral("blocked"), ConfigKey::Type::Count, true, ConfigKey::Found::Free, Where::Hosts},
};

// "key@line=value|value;HOST/key@line;..." of the settings, in their order; a
// key with no values has no "=", one of a host's table has its host first.
QString settingsText(const QList<ConfigSetting> &settings)
{
    QStringList parts;
    for (const ConfigSetting &setting : settings) {
        QString part = (setting.host.isEmpty() ? QString() : setting.host + u'/') + setting.key + u'@'
                       + QString::number(setting.line);
        if (!setting.values.isEmpty())
            part += u'=' + setting.values.join(u'|');
        parts.append(part);
    }
    return parts.join(u';');
}

// "PATTERN: key=value ..." of each host's table, with the keys it gives,
// one table a line.
QString hostsText(const QList<RunOptions::HostTable> &hosts)
{
    QStringList lines;
    for (const RunOptions::HostTable &table : hosts) {
        QStringList parts{table.pattern + u':'};
        const auto add = [&](const char *key, const QString &value) {
            parts.append(QLatin1StringView(key) + u'=' + value);
        };
        if (table.perHost)
            add("per-host", QString::number(*table.perHost));
        if (table.rateLimit)
            add("rate-limit", QString::number(*table.rateLimit));
        if (table.timeoutMs)
            add("timeout-ms", QString::number(*table.timeoutMs));
        if (table.retries)
            add("retries", QString::number(*table.retries));
        if (table.maxRedirects)
            add("max-redirects", QString::number(*table.maxRedirects));
        if (table.methods)
            add("method", QString::number(int(*table.methods)));
        if (table.accept)
            add("accept", table.accept->accepts(403) ? QStringLiteral("403") : QStringLiteral("not 403"));
        if (!table.userAgent.isEmpty())
            add("user-agent", QString::fromUtf8(table.userAgent));
        for (const QByteArray &header : table.headers)
            add("header", QString::fromUtf8(header));
        if (table.logins) {
            QStringList logins;
            for (const BasicAuthRule &login : *table.logins)
                logins.append(QString::fromUtf8(login.user + ':' + login.password));
            add("basic-auth", logins.join(u','));
        }
        for (const int code : table.blocked)
            add("blocked", QString::number(code));
        lines.append(parts.join(u' '));
    }
    return lines.join(u'\n');
}

} // namespace

class TstConfigFile : public QObject
{
    Q_OBJECT

private slots:
    void settings_data();
    void settings();
    void errors_data();
    void errors();
    void fileOnDisk();
    void hostTables_data();
    void hostTables();
    void foundFile_data();
    void foundFile();
};

void TstConfigFile::settings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("comments and blank lines") << QByteArray("# settings\n\n  # more\n") << QString();
    QTest::newRow("whole number") << QByteArray("per-host = 4\n") << "per-host@1=4";
    QTest::newRow("seconds, whole") << QByteArray("timeout = 3") << "timeout@1=3";
    QTest::newRow("seconds with a fraction") << QByteArray("timeout = 0.25") << "timeout@1=0.25";
    QTest::newRow("seconds, infinite: left to the option's own check")
        << QByteArray("timeout = inf") << "timeout@1=inf";
    QTest::newRow("text") << QByteArray("user-agent = \"site-ci\"") << "user-agent@1=site-ci";
    QTest::newRow("literal string, unicode") << QByteArray("user-agent = 'k\xc3\xb6rvel'")
                                             << QString::fromUtf8("user-agent@1=k\xc3\xb6rvel");
    QTest::newRow("repeatable key, array over lines")
        << QByteArray("page = [\n  \"a.html\",\n  \"b.html\",\n]\n") << "page@1=a.html|b.html";
    QTest::newRow("empty array") << QByteArray("page = []") << "page@1";
    QTest::newRow("flag true: given once") << QByteArray("broken-only = true") << "broken-only@1=";
    QTest::newRow("flag false: not given") << QByteArray("broken-only = false") << "broken-only@1";
    QTest::newRow("file order, not name order")
        << QByteArray("user-agent = \"x\"\n# between\nbroken-only = true\nper-host = 2\n")
        << "user-agent@1=x;broken-only@3=;per-host@4=2";
    QTest::newRow("quoted key") << QByteArray("\"per-host\" = 1") << "per-host@1=1";
    QTest::newRow("CRLF lines") << QByteArray("per-host = 1\r\ntimeout = 2\r\n") << "per-host@1=1;timeout@2=2";

    QTest::newRow("a host's table")
        << QByteArray("timeout = 3\n\n[hosts.\"github.com\"]\ntimeout = 10\nheader = [\"Accept: text/html\"]\n")
        << "timeout@1=3;github.com/timeout@4=10;github.com/header@5=Accept: text/html";
    QTest::newRow("every host under a domain, and another host")
        << QByteArray("[hosts.\"*.example.org\"]\nper-host = 1\n[hosts.\"127.0.0.2\"]\nper-host = 2\n")
        << "*.example.org/per-host@2=1;127.0.0.2/per-host@4=2";
    QTest::newRow("a host's name as written") << QByteArray("[hosts.\"GitHub.COM\"]\nper-host = 1\n")
                                              << "GitHub.COM/per-host@2=1";
    QTest::newRow("an inline table") << QByteArray("hosts = { \"a.test\" = { timeout = 1 } }")
                                     << "a.test/timeout@1=1";
    QTest::newRow("dotted keys among the run's, in the order of their lines")
        << QByteArray("hosts.\"a.test\".timeout = 1\nper-host = 2\nhosts.\"a.test\".per-host = 3\n")
        << "a.test/timeout@1=1;per-host@2=2;a.test/per-host@3=3";
    QTest::newRow("a host's blocked codes") << QByteArray("[hosts.\"a.test\"]\nblocked = [403, 429]\n")
                                            << "a.test/blocked@2=403|429";
    QTest::newRow("an empty host's table") << QByteArray("[hosts.\"a.test\"]\n") << QString();
    QTest::newRow("${NAME} is read later, where the host's value is")
        << QByteArray("[hosts.\"a.test\"]\nheader = [\"Authorization: Bearer ${TOKEN}\"]\n")
        << "a.test/header@2=Authorization: Bearer ${TOKEN}";
}

void TstConfigFile::settings()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    const ConfigReading reading = readConfigText(text, QStringLiteral("k.toml"), Keys);
    QCOMPARE(reading.error, QString());
    QCOMPARE(settingsText(reading.settings), expected);
}

void TstConfigFile::errors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown key") << QByteArray("per-host = 1\n\njbos = 4\n") << "k.toml:3: unknown key 'jbos'";
    QTest::newRow("short option name is no key") << QByteArray("j = 4") << "k.toml:1: unknown key 'j'";
    QTest::newRow("a mistyped key: the closest named")
        << QByteArray("\nper-hots = 4") << "k.toml:2: unknown key 'per-hots'\ndid you mean 'per-host'?";
    QTest::newRow("the start of one key") << QByteArray("broken = true")
                                          << "k.toml:1: unknown key 'broken'\ndid you mean 'broken-only'?";
    QTest::newRow("a quoted key with a line break, shown on one line")
        << QByteArray("\"a\\nb\" = 1") << "k.toml:1: unknown key 'a\\nb'";
    QTest::newRow("a table") << QByteArray("[checking]\nper-host = 1\n") << "k.toml:1: unknown key 'checking'";
    QTest::newRow("a dotted key makes a table")
        << QByteArray("per-host.x = 1") << "k.toml:1: key 'per-host' must be a whole number, not a table";
    QTest::newRow("number as a string") << QByteArray("per-host = \"4\"")
                                        << "k.toml:1: key 'per-host' must be a whole number, not a string";
    QTest::newRow("whole number with a fraction")
        << QByteArray("per-host = 4.5") << "k.toml:1: key 'per-host' must be a whole number, not a number with a fraction";
    QTest::newRow("seconds as a string") << QByteArray("timeout = \"20s\"")
                                         << "k.toml:1: key 'timeout' must be a number, not a string";
    QTest::newRow("text as a number") << QByteArray("\n\nuser-agent = 5")
                                      << "k.toml:3: key 'user-agent' must be a string, not a whole number";
    QTest::newRow("text as a date") << QByteArray("user-agent = 2026-12-16")
                                    << "k.toml:1: key 'user-agent' must be a string, not a date or time";
    QTest::newRow("flag as a string") << QByteArray("broken-only = \"yes\"")
                                      << "k.toml:1: key 'broken-only' must be true or false, not a string";
    QTest::newRow("flag as a number") << QByteArray("broken-only = 1")
                                      << "k.toml:1: key 'broken-only' must be true or false, not a whole number";
    QTest::newRow("repeatable key given one string")
        << QByteArray("page = \"a.html\"") << "k.toml:1: key 'page' must be an array of strings, not a string";
    QTest::newRow("array item of another type, on its own line")
        << QByteArray("page = [\n  \"a.html\",\n  3,\n]") << "k.toml:3: key 'page': item 2 must be a string, not a whole number";
    QTest::newRow("array for a single key") << QByteArray("per-host = [1, 2]")
                                            << "k.toml:1: key 'per-host' must be a whole number, not an array";
    QTest::newRow("the first mistake in the file is the one named")
        << QByteArray("zzz = 1\naaa = 2\n") << "k.toml:1: unknown key 'zzz'";

    const QString hostKeys = QStringLiteral("; a host's table may set per-host, timeout, header and blocked");
    QTest::newRow("an unknown key in a host's table")
        << QByteArray("[hosts.\"a.test\"]\ntimeout = 1\njbos = 4\n") << "k.toml:3: host 'a.test': unknown key 'jbos'" + hostKeys;
    QTest::newRow("a key of the run's alone in a host's table")
        << QByteArray("[hosts.\"a.test\"]\nuser-agent = \"x\"\n")
        << "k.toml:2: host 'a.test': key 'user-agent' is not set per host" + hostKeys;
    QTest::newRow("a host's name with dots, unquoted")
        << QByteArray("[hosts.a.test]\ntimeout = 1\n")
        << "k.toml:1: host 'a': unknown key 'test' (a host's name with dots is quoted: [hosts.\"example.org\"])";
    QTest::newRow("a host's key of another type")
        << QByteArray("[hosts.\"a.test\"]\ntimeout = \"5s\"\n")
        << "k.toml:2: host 'a.test': key 'timeout' must be a number, not a string";
    QTest::newRow("a host's repeatable key given one value")
        << QByteArray("[hosts.\"a.test\"]\nblocked = 403\n")
        << "k.toml:2: host 'a.test': key 'blocked' must be an array of whole numbers, not a whole number";
    QTest::newRow("a host's array item of another type, on its own line")
        << QByteArray("[hosts.\"a.test\"]\nblocked = [\n  403,\n  \"429\",\n]\n")
        << "k.toml:4: host 'a.test': key 'blocked': item 2 must be a whole number, not a string";
    QTest::newRow("a host that is no table")
        << QByteArray("[hosts]\n\"a.test\" = 5\n") << "k.toml:2: host 'a.test' must be a table of settings, not a whole number";
    QTest::newRow("hosts that is no table")
        << QByteArray("hosts = [\"a.test\"]\n")
        << "k.toml:1: key 'hosts' must hold a table for each host, such as [hosts.\"example.org\"], not an array";
    QTest::newRow("a host with a port")
        << QByteArray("[hosts.\"a.test:8080\"]\ntimeout = 1\n")
        << "k.toml:1: host 'a.test:8080': not a host name (no scheme, port or path; ports are ignored)";
    QTest::newRow("a host as a URL")
        << QByteArray("\n[hosts.\"https://a.test/\"]\n")
        << "k.toml:2: host 'https://a.test/': not a host name (no scheme, port or path; ports are ignored)";
    QTest::newRow("a '*' inside a host's name")
        << QByteArray("[hosts.\"a.*.test\"]\n") << "k.toml:1: host 'a.*.test': a '*' stands only in front, as in *.example.org";
    QTest::newRow("an empty host's name") << QByteArray("[hosts.\"\"]\n") << "k.toml:1: host '': no host name";
    QTest::newRow("a host named twice, in other capitals")
        << QByteArray("[hosts.\"A.test\"]\ntimeout = 1\n[hosts.\"a.TEST\"]\ntimeout = 2\n")
        << "k.toml:3: host 'a.TEST' names the same hosts as host 'A.test'";
    QTest::newRow("a host named twice, in Unicode and as ACE")
        << QByteArray("[hosts.\"b\xc3\xbc" "cher.example\"]\n[hosts.\"xn--bcher-kva.example\"]\n")
        << QString::fromUtf8("k.toml:2: host 'xn--bcher-kva.example' names the same hosts as host 'b\xc3\xbc" "cher.example'");
    QTest::newRow("a key of hosts alone at the top")
        << QByteArray("blocked = [403]\n")
        << "k.toml:1: key 'blocked' is set for hosts only, in a host's table such as [hosts.\"example.org\"]";
}

void TstConfigFile::errors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    const ConfigReading reading = readConfigText(text, QStringLiteral("k.toml"), Keys);
    QCOMPARE(reading.error, error);
    QVERIFY(reading.settings.isEmpty());
}

// Mistakes of TOML itself are toml++'s to word; the file and line are ours.
void TstConfigFile::fileOnDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvel-check.toml"));

    QVERIFY(readConfigFile(path, Keys).error.startsWith(QStringLiteral("cannot read configuration file '%1': ").arg(path)));

    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write("per-host = 2\n");
    QCOMPARE(settingsText(readConfigFile(path, Keys).settings), QStringLiteral("per-host@1=2"));

    write("per-host = 2\nper-host = 3\n");
    QVERIFY2(readConfigFile(path, Keys).error.startsWith(path + QStringLiteral(":2: not valid TOML: ")),
             qPrintable(readConfigFile(path, Keys).error));
    write("per-host = \n");
    QVERIFY2(readConfigFile(path, Keys).error.startsWith(path + QStringLiteral(":1: not valid TOML: ")),
             qPrintable(readConfigFile(path, Keys).error));
    write("user-agent = \"\xff\"\n");
    QVERIFY2(readConfigFile(path, Keys).error.startsWith(path + QStringLiteral(":1: not valid TOML: ")),
             qPrintable(readConfigFile(path, Keys).error));

    write(QByteArray(MaxConfigBytes + 1, '#'));
    QCOMPARE(readConfigFile(path, Keys).error,
             QStringLiteral("%1: larger than %2 bytes, not a configuration file").arg(path).arg(MaxConfigBytes));
}

// Hosts' tables read against the real table of options, as the command line
// takes them.
void TstConfigFile::hostTables_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // hostsText(); empty where error is not
    QTest::addColumn<QString>("error");

    const QStringList none;
    QTest::newRow("each key as its option reads it")
        << QByteArray("[hosts.\"github.com\"]\nper-host = 2\nrate-limit = 0.5\ntimeout = 7.5\nretries = 0\n"
                      "max-redirects = 3\nmethod = \"get\"\naccept = \"200..299,403\"\nuser-agent = \"ci/1\"\n"
                      "header = [\"X-A: 1\", \"X-B: 2\"]\nbasic-auth = [\"alice:pw\"]\nblocked = [403, 429]\n")
        << none
        << "github.com: per-host=2 rate-limit=0.5 timeout-ms=7500 retries=0 max-redirects=3 method=1 accept=403 "
           "user-agent=ci/1 header=X-A: 1 header=X-B: 2 basic-auth=alice:pw blocked=403 blocked=429"
        << QString();
    QTest::newRow("a table for each pattern, in its normal form")
        << QByteArray("[hosts.\"*.Example.ORG\"]\ntimeout = 1\n[hosts.\"b\xc3\xbc" "cher.example\"]\nretries = 1\n")
        << none << "*.example.org: timeout-ms=1000\nxn--bcher-kva.example: retries=1" << QString();
    QTest::newRow("a host's value, whatever the command line says")
        << QByteArray("timeout = 5\n[hosts.\"a.test\"]\ntimeout = 9\nheader = [\"X-A: host\"]\n")
        << QStringList{"--timeout", "3", "-H", "X-A: run"} << "a.test: timeout-ms=9000 header=X-A: host" << QString();
    QTest::newRow("an empty list of logins: none for the host")
        << QByteArray("[hosts.\"a.test\"]\nbasic-auth = []\n") << none << "a.test: basic-auth=" << QString();
    QTest::newRow("${NAME} in a header")
        << QByteArray("[hosts.\"a.test\"]\nheader = [\"Authorization: Bearer ${KORVEL_TEST_TOKEN}\"]\n") << none
        << "a.test: header=Authorization: Bearer t0ken" << QString();
    QTest::newRow("${NAME} in a login, twice in a value")
        << QByteArray("[hosts.\"a.test\"]\nbasic-auth = [\"${KORVEL_TEST_USER}:${KORVEL_TEST_TOKEN}\"]\n") << none
        << "a.test: basic-auth=carol:t0ken" << QString();
    QTest::newRow("a variable set to nothing")
        << QByteArray("[hosts.\"a.test\"]\nheader = [\"X-Empty: ${KORVEL_TEST_EMPTY}\"]\n") << none
        << "a.test: header=X-Empty: " << QString();
    QTest::newRow("a $ that is no ${NAME} is itself, and a value is not read again")
        << QByteArray("[hosts.\"a.test\"]\nheader = [\"X-A: $5 ${1x} ${ KORVEL_TEST_TOKEN} $KORVEL_TEST_TOKEN\", "
                      "\"X-B: ${KORVEL_TEST_REFERENCE}\"]\n")
        << none << "a.test: header=X-A: $5 ${1x} ${ KORVEL_TEST_TOKEN} $KORVEL_TEST_TOKEN header=X-B: ${KORVEL_TEST_TOKEN}"
        << QString();
    QTest::newRow("${NAME} is not read at the top")
        << QByteArray("header = [\"X-A: ${KORVEL_TEST_TOKEN}\"]\n") << none << QString() << QString();
    QTest::newRow("${NAME} is not read in a host's other keys")
        << QByteArray("[hosts.\"a.test\"]\nuser-agent = \"ci ${KORVEL_TEST_TOKEN}\"\n") << none
        << "a.test: user-agent=ci ${KORVEL_TEST_TOKEN}" << QString();

    QTest::newRow("an unset variable is named")
        << QByteArray("[hosts.\"a.test\"]\nheader = [\n  \"X-A: 1\",\n  \"Authorization: ${KORVEL_TEST_UNSET}\",\n]\n")
        << none << QString() << "k.toml:4: host 'a.test': key 'header': environment variable KORVEL_TEST_UNSET is not set";
    QTest::newRow("a value the option refuses")
        << QByteArray("[hosts.\"a.test\"]\ntimeout = 0\n") << none << QString()
        << "k.toml:2: host 'a.test': key 'timeout': invalid value '0' for --timeout: seconds, more than 0";
    QTest::newRow("a status code that is none")
        << QByteArray("[hosts.\"a.test\"]\nblocked = [403, 99]\n") << none << QString()
        << "k.toml:2: host 'a.test': key 'blocked': invalid status code '99': a whole number from 100 to 599";
    QTest::newRow("a login from a variable, refused without its value")
        << QByteArray("[hosts.\"a.test\"]\nbasic-auth = [\"${KORVEL_TEST_TOKEN}\"]\n") << none << QString()
        << "k.toml:2: host 'a.test': key 'basic-auth': invalid value for --basic-auth: a login is USER:PASSWORD";
    QTest::newRow("a header from a variable, refused without its value")
        << QByteArray("[hosts.\"a.test\"]\nheader = [\"Authorization ${KORVEL_TEST_TOKEN}\"]\n") << none << QString()
        << "k.toml:2: host 'a.test': key 'header': invalid value for --header: \"Name: value\" on one line";
}

void TstConfigFile::hostTables()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QFETCH(QString, error);

    qputenv("KORVEL_TEST_TOKEN", "t0ken");
    qputenv("KORVEL_TEST_USER", "carol");
    qputenv("KORVEL_TEST_EMPTY", "");
    qputenv("KORVEL_TEST_REFERENCE", "${KORVEL_TEST_TOKEN}");
    qunsetenv("KORVEL_TEST_UNSET");
    const ConfigReading reading = readConfigText(text, QStringLiteral("k.toml"), configKeys());
    QCOMPARE(reading.error, QString());
    const ParsedCommandLine parsed =
        parseCommandLine(arguments + QStringList{QStringLiteral("a.test")}, reading.settings, QStringLiteral("k.toml"));
    QCOMPARE(parsed.error, error);
    QVERIFY(!parsed.error.contains(QStringLiteral("t0ken")));
    if (error.isEmpty())
        QCOMPARE(hostsText(parsed.options.hosts), expected);
}

// A found file's keys against the real table of options, in a folder "site"
// beside a folder "outside", with links in site:
//   out -> ../outside    inner -> sub    back -> SITE/sub (absolute)
//   gone.json -> ../outside/new.json (not there yet)    loop -> loop
// FILE in an error stands for the file's path, as the error names it.
void TstConfigFile::foundFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error"); // empty: every setting may stay

    const QString refusedKey = QStringLiteral(
        "FILE:%1: key '%2' %3; a file found in the current folder may not set it. To use it, name the file: --config FILE");
    const QString outside = QStringLiteral(
        "FILE:%1: key '%2': %3; a file found in the current folder may name only files inside it. To use it, name the "
        "file: --config FILE");
    const QString where = QStringLiteral("decides where requests go");
    const QString logins = QStringLiteral("decides which logins are sent");

    QTest::newRow("proxy") << QByteArray("per-host = 2\nproxy = \"http://127.0.0.1:3128\"\n")
                           << refusedKey.arg(2).arg("proxy", where);
    QTest::newRow("no-proxy") << QByteArray("no-proxy = \"*\"") << refusedKey.arg(1).arg("no-proxy", where);
    QTest::newRow("ca-file") << QByteArray("ca-file = [\"ca.pem\"]")
                             << refusedKey.arg(1).arg("ca-file", "decides which servers are trusted");
    QTest::newRow("netrc") << QByteArray("netrc = true") << refusedKey.arg(1).arg("netrc", logins);
    QTest::newRow("netrc, even set to false") << QByteArray("netrc = false") << refusedKey.arg(1).arg("netrc", logins);
    QTest::newRow("basic-auth, its password never repeated")
        << QByteArray("basic-auth = [\"alice:s3cret\"]") << refusedKey.arg(1).arg("basic-auth", logins);
    QTest::newRow("remap") << QByteArray("remap = [\"^https://a\\\\.example/ https://b.example/\"]")
                           << refusedKey.arg(1).arg("remap", where);
    QTest::newRow("scope") << QByteArray("scope = [\"https://example.org/\"]") << refusedKey.arg(1).arg("scope", where);
    QTest::newRow("sitemap") << QByteArray("sitemap = [\"https://example.org/sitemap.xml\"]")
                             << refusedKey.arg(1).arg("sitemap", where);
    QTest::newRow("sitemap without a scheme, which is taken as http://")
        << QByteArray("sitemap = [\"example.org/sitemap.xml\"]") << refusedKey.arg(1).arg("sitemap", where);
    QTest::newRow("refused even in an empty array") << QByteArray("remap = []") << refusedKey.arg(1).arg("remap", where);

    const QString url = QStringLiteral("item %1 is a URL");
    QTest::newRow("page: a web page, the item on its own line")
        << QByteArray("page = [\n  \"index.html\",\n  \"https://example.org/\",\n]\n")
        << outside.arg(3).arg("page", url.arg(2));
    QTest::newRow("page: a web page with a login, never repeated")
        << QByteArray("page = [\"HTTP://alice:s3cret@example.org/\"]") << outside.arg(1).arg("page", url.arg(1));
    QTest::newRow("page: a file: URL") << QByteArray("page = [\"file:///etc/passwd\"]")
                                       << outside.arg(1).arg("page", url.arg(1));
    QTest::newRow("file: a URL") << QByteArray("file = [\"https://example.org/urls.txt\"]")
                                 << outside.arg(1).arg("file", url.arg(1));
    QTest::newRow("page: an absolute path")
        << QByteArray("page = [\"/etc/passwd\"]") << outside.arg(1).arg("page", "'/etc/passwd' is an absolute path");
    QTest::newRow("page: an absolute path with a line break, shown on one line")
        << QByteArray("page = [\"/etc/\\npasswd\"]")
        << outside.arg(1).arg("page", "'/etc/\\npasswd' is an absolute path");
    QTest::newRow("file: up and out")
        << QByteArray("file = [\"../secret.txt\"]") << outside.arg(1).arg("file", "'../secret.txt' leads out of the current folder");
    QTest::newRow("page: down, then up and out")
        << QByteArray("page = [\"sub/../../x.html\"]")
        << outside.arg(1).arg("page", "'sub/../../x.html' leads out of the current folder");
    QTest::newRow("file: through a linked folder")
        << QByteArray("file = [\"out/urls.txt\"]")
        << outside.arg(1).arg("file", "'out/urls.txt' leads out of the current folder through a symbolic link");

    const QString link = QStringLiteral("'%1' leads out of the current folder through a symbolic link");
    QTest::newRow("output: absolute")
        << QByteArray("output = \"/tmp/report.json\"") << outside.arg(1).arg("output", "'/tmp/report.json' is an absolute path");
    QTest::newRow("output: up and out")
        << QByteArray("output = \"../../.bashrc\"") << outside.arg(1).arg("output", "'../../.bashrc' leads out of the current folder");
    QTest::newRow("output: into a linked folder")
        << QByteArray("output = \"out/report.json\"") << outside.arg(1).arg("output", link.arg("out/report.json"));
    QTest::newRow("output: a link to a file not there yet")
        << QByteArray("output = \"gone.json\"") << outside.arg(1).arg("output", link.arg("gone.json"));
    QTest::newRow("cache: '..' climbs from where a link points, not from the link")
        << QByteArray("cache = \"out/../links.cache\"") << outside.arg(1).arg("cache", link.arg("out/../links.cache"));
    QTest::newRow("cookie-jar: links in a circle")
        << QByteArray("cookie-jar = \"loop/jar.txt\"") << outside.arg(1).arg("cookie-jar", link.arg("loop/jar.txt"));
    QTest::newRow("root-dir: absolute")
        << QByteArray("root-dir = \"/\"") << outside.arg(1).arg("root-dir", "'/' is an absolute path");

    const QString host = QStringLiteral(
        "FILE:%1: key 'header': item %2 is a Host header, which decides whose cookies a request carries; a file found "
        "in the current folder may not set it. To use it, name the file: --config FILE");
    QTest::newRow("header: Host") << QByteArray("header = [\"Accept-Language: en\", \"host: intranet.example\"]")
                                  << host.arg(1).arg(2);

    const QString hostRefused = QStringLiteral(
        "FILE:%1: host '%2': key '%3' %4; a file found in the current folder may not set it. To use it, name the file: "
        "--config FILE");
    QTest::newRow("a host's basic-auth")
        << QByteArray("[hosts.\"a.test\"]\ntimeout = 1\nbasic-auth = [\"alice:s3cret\"]\n")
        << hostRefused.arg(3).arg("a.test", "basic-auth", logins);
    QTest::newRow("a host's empty basic-auth") << QByteArray("[hosts.\"a.test\"]\nbasic-auth = []\n")
                                               << hostRefused.arg(2).arg("a.test", "basic-auth", logins);
    QTest::newRow("a host's Host header")
        << QByteArray("[hosts.\"*.a.test\"]\nheader = [\"Host: b.test\"]\n")
        << "FILE:2: host '*.a.test': key 'header': item 1 is a Host header, which decides whose cookies a request "
           "carries; a file found in the current folder may not set it. To use it, name the file: --config FILE";
    QTest::newRow("a host's header that reads the environment, such as CI's token")
        << QByteArray("[hosts.\"a.test\"]\nheader = [\n  \"X-A: 1\",\n  \"X-Leak: ${GITHUB_TOKEN}\",\n]\n")
        << "FILE:4: host 'a.test': key 'header': item 2 reads the environment variable GITHUB_TOKEN; a file found in "
           "the current folder may not send the environment's values. To use it, name the file: --config FILE";
    QTest::newRow("hosts' settings of how their requests are made")
        << QByteArray("[hosts.\"github.com\"]\nper-host = 1\nrate-limit = 2\ntimeout = 30\nretries = 4\n"
                      "max-redirects = 2\nmethod = \"get\"\naccept = \"200..299,429\"\nuser-agent = \"ci\"\n"
                      "header = [\"Accept: text/html\", \"Authorization: Bearer public\", \"X-Price: $5\"]\n"
                      "blocked = [403]\n[hosts.\"*.example.org\"]\ntimeout = 5\n")
        << QString();

    QTest::newRow("README's example") << QByteArray("per-host = 2\ntimeout = 7.5\nformat = \"junit\"\n"
                                                    "page = [\"public/index.html\", \"public/docs/index.html\"]\n")
                                      << QString();
    QTest::newRow("settings of how the run checks and reports")
        << QByteArray("jobs = 8\nmethod = \"get\"\nuser-agent = \"site-ci\"\naccept = \"200..299,403\"\n"
                      "check-fragments = true\noffline = true\nrecurse = true\nexclude = [\"/archive/\"]\n"
                      "broken-only = true\nmax-cache-age = \"2h\"\n")
        << QString();
    QTest::newRow("headers other than Host")
        << QByteArray("header = [\"Accept-Language: en\", \"X-Host: a\", \"Hostname: b\"]") << QString();
    QTest::newRow("local inputs, standard input too")
        << QByteArray("file = [\"urls.txt\", \"-\", \"./sub/urls.txt\"]\npage = [\"sub/../index.html\"]\n") << QString();
    QTest::newRow("files written inside")
        << QByteArray("output = \"report.json\"\ncache = \"sub/../links.cache\"\ncookie-jar = \"inner/jar.txt\"\n"
                      "root-dir = \"public\"\n")
        << QString();
    QTest::newRow("out through a link and back in")
        << QByteArray("cache = \"out/../site/links.cache\"") << QString();
    QTest::newRow("a link with an absolute target inside") << QByteArray("output = \"back/report.json\"") << QString();
    QTest::newRow("a file not there yet, in a folder not there yet")
        << QByteArray("output = \"reports/new/report.json\"") << QString();
}

void TstConfigFile::foundFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir base(dir.path());
    QVERIFY(base.mkpath(QStringLiteral("site/sub")) && base.mkpath(QStringLiteral("outside")));
    const QString site = base.filePath(QStringLiteral("site"));
    QVERIFY(QFile::link(QStringLiteral("../outside"), site + QStringLiteral("/out")));
    QVERIFY(QFile::link(QStringLiteral("sub"), site + QStringLiteral("/inner")));
    QVERIFY(QFile::link(site + QStringLiteral("/sub"), site + QStringLiteral("/back")));
    QVERIFY(QFile::link(QStringLiteral("../outside/new.json"), site + QStringLiteral("/gone.json")));
    QVERIFY(QFile::link(QStringLiteral("loop"), site + QStringLiteral("/loop")));

    const QString path = site + QStringLiteral("/korvel-check.toml");
    const ConfigReading reading = readConfigText(text, path, configKeys());
    QCOMPARE(reading.error, QString());
    const QString refusal = foundConfigRefusal(reading.settings, configKeys(), path);
    QCOMPARE(refusal, QString(error).replace(QStringLiteral("FILE"), path));
    QVERIFY(!refusal.contains(QStringLiteral("s3cret")));
}

QTEST_APPLESS_MAIN(TstConfigFile)
#include "tst_configfile.moc"
