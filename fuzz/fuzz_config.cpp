// korvel-check's configuration reader on any bytes. Properties: the file is
// either refused with a message that names it and a line, or read into
// settings of known keys only, each where it may stand (at the top, in a
// host's table), on a line of the text, in the order of their lines, with
// values only where the key's type allows them, each value on a line from
// its key's on. Judged as a file found in the current folder,
// it is accepted or refused with a message that names it and a line.
#include "cli/commandline.h"
#include "cli/configfile.h"
#include "cli/foundconfig.h"
#include "fuzzcheck.h"

#include <QString>

#include <algorithm>

namespace {

// The real keys: those of korvel-check's options.
const QList<ConfigKey> &keys()
{
    static const QList<ConfigKey> list = configKeys();
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const ConfigReading reading = readConfigText(text, QStringLiteral("f.toml"), keys());

    const int lines = int(text.count('\n') + text.count('\r')) + 1;
    if (!reading.error.isEmpty()) {
        FUZZ_CHECK(reading.settings.isEmpty());
        FUZZ_CHECK(reading.error.startsWith(QStringLiteral("f.toml:")));
        const int line = reading.error.section(u':', 1, 1).toInt();
        FUZZ_CHECK(line >= 1 && line <= lines);
        return 0;
    }
    int previous = 0;
    for (const ConfigSetting &setting : reading.settings) {
        const auto key = std::find_if(keys().begin(), keys().end(),
                                      [&](const ConfigKey &k) { return k.name == setting.key; });
        FUZZ_CHECK(key != keys().end());
        // A key stands only where it may: at the top, or in a host's table.
        FUZZ_CHECK(setting.host.isEmpty() ? key->where != ConfigKey::Where::Hosts : key->where != ConfigKey::Where::Run);
        FUZZ_CHECK(setting.line >= previous && setting.line <= lines);
        previous = setting.line;
        if (key->type == ConfigKey::Type::Flag)
            FUZZ_CHECK(setting.values.size() <= 1);
        else if (!key->repeatable)
            FUZZ_CHECK(setting.values.size() == 1);
        FUZZ_CHECK(setting.valueLines.size() == setting.values.size());
        for (const int line : setting.valueLines)
            FUZZ_CHECK(line >= setting.line && line <= lines);
        if (key->type == ConfigKey::Type::Count) {
            for (const QString &value : setting.values) {
                bool ok = false;
                value.toLongLong(&ok);
                FUZZ_CHECK(ok);
            }
        }
    }
    const QString refusal = foundConfigRefusal(reading.settings, keys(), QStringLiteral("f.toml"));
    if (!refusal.isEmpty()) {
        FUZZ_CHECK(refusal.startsWith(QStringLiteral("f.toml:")));
        const int line = refusal.section(u':', 1, 1).toInt();
        FUZZ_CHECK(line >= 1 && line <= lines);
        FUZZ_CHECK(refusal.endsWith(QStringLiteral(". To use it, name the file: --config f.toml")));
    }
    return 0;
}
