#include "cli/configfile.h"

#include "cli/didyoumean.h"
#include "core/messagetext.h"

#include <QFile>

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace {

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

    // toml++ keeps a table's keys sorted; the file's order is the lines'.
    std::vector<std::pair<const toml::key *, const toml::node *>> entries;
    for (const auto &[key, node] : table)
        entries.emplace_back(&key, &node);
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.first->source().begin < b.first->source().begin;
    });

    for (const auto &[tomlKey, node] : entries) {
        const QString name = QString::fromStdString(std::string(tomlKey->str()));
        const int line = int(tomlKey->source().begin.line);
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const ConfigKey &k) { return k.name == name; });
        if (key == keys.end())
            return fail(line,
                        QStringLiteral("unknown key %1").arg(quotedForMessage(name)) + didYouMean(name, namesOf(keys)));

        ConfigSetting setting{name, {}, line, {}};
        if (key->type == ConfigKey::Type::Flag) {
            const auto *flag = node->as_boolean();
            if (!flag)
                return fail(lineOf(*node), QStringLiteral("key '%1' must be true or false, not %2").arg(name, kindOf(*node)));
            if (flag->get()) {
                setting.values.append(QString());
                setting.valueLines.append(line);
            }
        } else if (key->repeatable) {
            const auto *array = node->as_array();
            if (!array)
                return fail(lineOf(*node), QStringLiteral("key '%1' must be an array of %2, not %3")
                                               .arg(name, expectedItems(key->type), kindOf(*node)));
            for (std::size_t i = 0; i < array->size(); ++i) {
                const toml::node &item = *array->get(i);
                const auto value = optionText(item, key->type);
                if (!value)
                    return fail(lineOf(item), QStringLiteral("key '%1': item %2 must be %3, not %4")
                                                  .arg(name)
                                                  .arg(i + 1)
                                                  .arg(expectedKind(key->type), kindOf(item)));
                setting.values.append(*value);
                setting.valueLines.append(lineOf(item));
            }
        } else {
            const auto value = optionText(*node, key->type);
            if (!value)
                return fail(lineOf(*node), QStringLiteral("key '%1' must be %2, not %3")
                                               .arg(name, expectedKind(key->type), kindOf(*node)));
            setting.values.append(*value);
            setting.valueLines.append(line);
        }
        reading.settings.append(setting);
    }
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
