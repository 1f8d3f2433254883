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

const QList<ConfigKey> Keys = {
    {QStringLiteral("per-host"), ConfigKey::Type::Count, false, ConfigKey::Found::Free},
    {QStringLiteral("timeout"), ConfigKey::Type::Number, false, ConfigKey::Found::Free},
    {QStringLiteral("user-agent"), ConfigKey::Type::Text, false, ConfigKey::Found::Free},
    {QStringLiteral("page"), ConfigKey::Type::Text, true, ConfigKey::Found::Free},
    {QStringLiteral("broken-only"), ConfigKey::Type::Flag, false, ConfigKey::Found::Free},
};

// "key@line=value|value;key@line;..." of the settings, in their order; a key
// with no values has no "=".
QString settingsText(const QList<ConfigSetting> &settings)
{
    QStringList parts;
    for (const ConfigSetting &setting : settings) {
        QString part = setting.key + u'@' + QString::number(setting.line);
        if (!setting.values.isEmpty())
            part += u'=' + setting.values.join(u'|');
        parts.append(part);
    }
    return parts.join(u';');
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
