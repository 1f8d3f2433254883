// Reading korvel-check's configuration file: what each kind of key accepts,
// and that every mistake is refused with the file, the line and the key.
#include "configfile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QList<ConfigKey> Keys = {
    {QStringLiteral("per-host"), ConfigKey::Type::Count, false},
    {QStringLiteral("timeout"), ConfigKey::Type::Number, false},
    {QStringLiteral("user-agent"), ConfigKey::Type::Text, false},
    {QStringLiteral("page"), ConfigKey::Type::Text, true},
    {QStringLiteral("broken-only"), ConfigKey::Type::Flag, false},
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

QTEST_APPLESS_MAIN(TstConfigFile)
#include "tst_configfile.moc"
