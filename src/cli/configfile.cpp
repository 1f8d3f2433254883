#include "cli/configfile.h"

#include "cli/didyoumean.h"
#include "cli/valuereaders.h"
#include "core/messagetext.h"
#include "schedule/hostpolicy.h"

#include <QFile>
#include <QHash>

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The one table a file may hold: one for each host's own settings.
constexpr QLatin1StringView HostsKey("hosts");
constexpr QLatin1StringView HostsExample("[hosts.\"example.org\"]");

QString kindOf(const toml::node &node)
{
    switch (node.type()) {
    case toml::node_type::string:
        return QStringLiteral("a string");
    case toml::node_type::integer:
        return QStringLiteral("a whole number");
    case toml::node_type::floating_point:
        return QStringLiteral("a number with a fraction");
    case toml::node_type::boolean:
        return QStringLiteral("true or false");
    case toml::node_type::array:
        return QStringLiteral("an array");
    case toml::node_type::table:
        return QStringLiteral("a table");
    default:
        return QStringLiteral("a date or time");
    }
}

QString expectedKind(ConfigKey::Type type)
{
    switch (type) {
    case ConfigKey::Type::Flag:
        return QStringLiteral("true or false");
    case ConfigKey::Type::Count:
        return QStringLiteral("a whole number");
    case ConfigKey::Type::Number:
        return QStringLiteral("a number");
    case ConfigKey::Type::Text:
        return QStringLiteral("a string");
    }
    return QString();
}

QString expectedItems(ConfigKey::Type type)
{
    switch (type) {
    case ConfigKey::Type::Flag:
        return QStringLiteral("true or false values");
    case ConfigKey::Type::Count:
        return QStringLiteral("whole numbers");
    case ConfigKey::Type::Number:
        return QStringLiteral("numbers");
    case ConfigKey::Type::Text:
        return QStringLiteral("strings");
    }
    return QString();
}

// The value as the command line would write it; nothing when the node is of
// another type.
std::optional<QString> optionText(const toml::node &node, ConfigKey::Type type)
{
    switch (type) {
    case ConfigKey::Type::Flag:
        break;
    case ConfigKey::Type::Count:
        if (const auto *number = node.as_integer())
            return QString::number(number->get());
        break;
    case ConfigKey::Type::Number:
        if (const auto *number = node.as_integer())
            return QString::number(number->get());
        if (const auto *number = node.as_floating_point()) {
            // Infinity and NaN are TOML numbers too; the option's own check
            // turns them away, so they are passed on as the words it reads.
            const double value = number->get();
            if (std::isnan(value))
                return QStringLiteral("nan");
            if (std::isinf(value))
                return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
            return QString::number(value, 'g', 17);
        }
        break;
    case ConfigKey::Type::Text:
        if (const auto *text = node.as_string())
            return QString::fromStdString(text->get());
        break;
    }
    return std::nullopt;
}

int lineOf(const toml::node &node)
{
    return int(node.source().begin.line);
}

// A table's entries in the order of the file's lines: toml++ keeps a
// table's keys sorted.
std::vector<std::pair<const toml::key *, const toml::node *>> inFileOrder(const toml::table &table)
{
    std::vector<std::pair<const toml::key *, const toml::node *>> entries;
    for (const auto &[key, node] : table)
        entries.emplace_back(&key, &node);
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.first->source().begin < b.first->source().begin;
    });
    return entries;
}

QString nameOf(const toml::key &key)
{
    return QString::fromStdString(std::string(key.str()));
}

// A key's value into setting, as the command line would give it; named is
// the key as the error names it ("key 'timeout'", "host 'x': key
// 'timeout'"). Returns the error, empty when there is none, with its line.
QString readValue(const ConfigKey &key, const toml::node &node, const QString &named, ConfigSetting &setting,
                  int *errorLine)
{
    *errorLine = lineOf(node);
    if (key.type == ConfigKey::Type::Flag) {
        const auto *flag = node.as_boolean();
        if (!flag)
            return QStringLiteral("%1 must be true or false, not %2").arg(named, kindOf(node));
        if (flag->get()) {
            setting.values.append(QString());
            setting.valueLines.append(setting.line);
        }
    } else if (key.repeatable) {
        const auto *array = node.as_array();
        if (!array)
            return QStringLiteral("%1 must be an array of %2, not %3").arg(named, expectedItems(key.type), kindOf(node));
        for (std::size_t i = 0; i < array->size(); ++i) {
            const toml::node &item = *array->get(i);
            const auto value = optionText(item, key.type);
            if (!value) {
                *errorLine = lineOf(item);
                return QStringLiteral("%1: item %2 must be %3, not %4")
                    .arg(named)
                    .arg(i + 1)
                    .arg(expectedKind(key.type), kindOf(item));
            }
            setting.values.append(*value);
            setting.valueLines.append(lineOf(item));
        }
    } else {
        const auto value = optionText(node, key.type);
        if (!value)
            return QStringLiteral("%1 must be %2, not %3").arg(named, expectedKind(key.type), kindOf(node));
        setting.values.append(*value);
        setting.valueLines.append(setting.line);
    }
    return QString();
}

const ConfigKey *keyNamed(const QList<ConfigKey> &keys, const QString &name)
{
    const auto key = std::find_if(keys.begin(), keys.end(), [&](const ConfigKey &k) { return k.name == name; });
    return key == keys.end() ? nullptr : &*key;
}

// The hosts' tables ([hosts."NAME"], hosts = {...}) into settings of their
// hosts. Returns the error, empty when there is none, with its line.
QString readHosts(const toml::node &node, const QList<ConfigKey> &keys, QList<ConfigSetting> &into, int *errorLine)
{
    const toml::table *hosts = node.as_table();
    if (!hosts) {
        *errorLine = lineOf(node);
        return QStringLiteral("key 'hosts' must hold a table for each host, such as %1, not %2")
            .arg(HostsExample, kindOf(node));
    }
    QStringList hostKeys;
    for (const ConfigKey &key : keys) {
        if (key.where != ConfigKey::Where::Run)
            hostKeys.append(key.name);
    }
    QHash<QString, QString> patterns; // each host's pattern, and the name it was given as
    for (const auto &[hostKey, hostNode] : inFileOrder(*hosts)) {
        const QString host = nameOf(*hostKey);
        const QString namedHost = QStringLiteral("host %1").arg(quotedForMessage(host));
        *errorLine = int(hostKey->source().begin.line);
        QString why;
        const std::optional<QString> pattern = HostPolicy::patternOf(host, &why);
        if (!pattern)
            return QStringLiteral("%1: %2").arg(namedHost, why);
        if (const auto twice = patterns.constFind(*pattern); twice != patterns.cend())
            return QStringLiteral("%1 names the same hosts as host %2").arg(namedHost, quotedForMessage(*twice));
        patterns.insert(*pattern, host);
        const toml::table *own = hostNode->as_table();
        if (!own) {
            *errorLine = lineOf(*hostNode);
            return QStringLiteral("%1 must be a table of settings, not %2").arg(namedHost, kindOf(*hostNode));
        }
        for (const auto &[ownKey, ownNode] : inFileOrder(*own)) {
            const QString name = nameOf(*ownKey);
            *errorLine = int(ownKey->source().begin.line);
            const ConfigKey *key = keyNamed(keys, name);
            if (!key || key->where == ConfigKey::Where::Run) {
                // [hosts.github.com] is a table "github" in hosts, holding a table "com".
                const QString hint = ownNode->is_table()
                                         ? QStringLiteral(" (a host's name with dots is quoted: %1)").arg(HostsExample)
                                         : QStringLiteral("; a host's table may set %1")
                                               .arg(listOfWords(hostKeys, QLatin1StringView("and")));
                if (key)
                    return QStringLiteral("%1: key '%2' is not set per host%3").arg(namedHost, name, hint);
                return QStringLiteral("%1: unknown key %2%3").arg(namedHost, quotedForMessage(name), hint)
                       + didYouMean(name, hostKeys);
            }
            ConfigSetting setting{name, {}, *errorLine, {}, host};
            const QString error =
                readValue(*key, *ownNode, QStringLiteral("%1: key '%2'").arg(namedHost, name), setting, errorLine);
            if (!error.isEmpty())
                return error;
            into.append(setting);
        }
    }
    return QString();
}

} // namespace

ConfigReading readConfigText(const QByteArray &text, const QString &fileName, const QList<ConfigKey> &keys)
{
    ConfigReading reading;
    const auto fail = [&](int line, const QString &message) {
        reading.settings.clear();
        reading.error = QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(message);
        return reading;
    };

    toml::table table;
    try {
        table = toml::parse(std::string_view(text.constData(), std::size_t(text.size())));
    } catch (const toml::parse_error &error) {
        return fail(int(error.source().begin.line),
                    QStringLiteral("not valid TOML: %1 (column %2)")
                        .arg(QString::fromUtf8(error.description().data(), qsizetype(error.description().size())))
                        .arg(error.source().begin.column));
    }

    for (const auto &[tomlKey, node] : inFileOrder(table)) {
        const QString name = nameOf(*tomlKey);
        const int line = int(tomlKey->source().begin.line);
        if (name == HostsKey) {
            int errorLine = line;
            if (const QString error = readHosts(*node, keys, reading.settings, &errorLine); !error.isEmpty())
                return fail(errorLine, error);
            continue;
        }
        const ConfigKey *key = keyNamed(keys, name);
        if (!key)
            return fail(line,
                        QStringLiteral("unknown key %1").arg(quotedForMessage(name)) + didYouMean(name, namesOf(keys)));
        if (key->where == ConfigKey::Where::Hosts)
            return fail(line, QStringLiteral("key '%1' is set for hosts only, in a host's table such as %2")
                                  .arg(name, HostsExample));
        ConfigSetting setting{name, {}, line, {}, {}};
        int errorLine = line;
        const QString error = readValue(*key, *node, QStringLiteral("key '%1'").arg(name), setting, &errorLine);
        if (!error.isEmpty())
            return fail(errorLine, error);
        reading.settings.append(setting);
    }
    // Host tables' keys may stand among the others (hosts."x".timeout = 5).
    std::stable_sort(reading.settings.begin(), reading.settings.end(),
                     [](const ConfigSetting &a, const ConfigSetting &b) { return a.line < b.line; });
    return reading;
}

QStringList namesOf(const QList<ConfigKey> &keys)
{
    QStringList names;
    for (const ConfigKey &key : keys)
        names.append(key.name);
    return names;
}

ConfigReading readConfigFile(const QString &path, const QList<ConfigKey> &keys)
{
    if (path.isEmpty()) {
        ConfigReading reading;
        reading.error = QStringLiteral("cannot read configuration file '': no file name given");
        return reading;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ConfigReading reading;
        reading.error =
            QStringLiteral("cannot read configuration file %1: %2").arg(quotedForMessage(path), fileFailureReason(file));
        return reading;
    }
    const QByteArray text = file.read(MaxConfigBytes + 1);
    if (text.size() > MaxConfigBytes) {
        ConfigReading reading;
        reading.error = QStringLiteral("%1: larger than %2 bytes, not a configuration file")
                            .arg(escapedForMessage(path))
                            .arg(MaxConfigBytes);
        return reading;
    }
    return readConfigText(text, path, keys);
}
