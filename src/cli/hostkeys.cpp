#include "cli/hostkeys.h"

#include "cli/environmentreferences.h"
#include "cli/optiontable.h"
#include "core/messagetext.h"
#include "schedule/hostpolicy.h"

#include <algorithm>

namespace {

using HostTable = RunOptions::HostTable;

// A key of a host's table that an option has: the option's reader reads each
// value into a run's options, from which take() copies it.
struct HostKey
{
    const char *name;
    void (*take)(const CommandLineOptions &read, HostTable &into);
    bool environment = false; // ${NAME} stands for an environment variable
};

constexpr HostKey HostKeys[] = {
    {"per-host", [](const CommandLineOptions &read, HostTable &into) { into.perHost = read.perHost; }},
    {"rate-limit", [](const CommandLineOptions &read, HostTable &into) { into.rateLimit = read.rateLimit; }},
    {"timeout", [](const CommandLineOptions &read, HostTable &into) { into.timeoutMs = read.timeoutMs; }},
    {"retries", [](const CommandLineOptions &read, HostTable &into) { into.retries = read.retries; }},
    {"max-redirects", [](const CommandLineOptions &read, HostTable &into) { into.maxRedirects = read.maxRedirects; }},
    {"method", [](const CommandLineOptions &read, HostTable &into) { into.methods = read.methods; }},
    {"accept", [](const CommandLineOptions &read, HostTable &into) { into.accept = read.accept; }},
    {"user-agent", [](const CommandLineOptions &read, HostTable &into) { into.userAgent = read.userAgent; }},
    {"header", [](const CommandLineOptions &read, HostTable &into) { into.headers = read.headers; }, true},
    {"basic-auth", [](const CommandLineOptions &read, HostTable &into) { into.logins = read.logins; }, true},
};

constexpr QLatin1StringView Blocked("blocked");

const HostKey *hostKeyNamed(QStringView name)
{
    const auto key = std::find_if(std::begin(HostKeys), std::end(HostKeys),
                                  [&](const HostKey &k) { return name == QLatin1StringView(k.name); });
    return key == std::end(HostKeys) ? nullptr : key;
}

HostTable &tableOf(QList<HostTable> &hosts, const QString &pattern)
{
    const auto known = std::find_if(hosts.begin(), hosts.end(), [&](const HostTable &t) { return t.pattern == pattern; });
    if (known != hosts.end())
        return *known;
    hosts.append(HostTable());
    hosts.last().pattern = pattern;
    return hosts.last();
}

} // namespace

bool isHostKey(const QString &option)
{
    return hostKeyNamed(option) != nullptr;
}

bool readsEnvironment(const QString &key)
{
    const HostKey *found = hostKeyNamed(key);
    return found && found->environment;
}

QList<ConfigKey> hostOnlyKeys()
{
    return {{Blocked, ConfigKey::Type::Count, true, ConfigKey::Found::Free, ConfigKey::Where::Hosts}};
}

QString readHostSetting(const ConfigSetting &setting, QList<HostTable> &hosts, const QString &fileName)
{
    const auto fail = [&](int line, const QString &message) {
        return QStringLiteral("%1:%2: host %3: %4").arg(fileName).arg(line).arg(quotedForMessage(setting.host), message);
    };
    QString why;
    const std::optional<QString> pattern = HostPolicy::patternOf(setting.host, &why);
    if (!pattern)
        return fail(setting.line, why);
    const HostKey *key = hostKeyNamed(setting.key);
    const OptionRow *row = key ? findLongOption(setting.key) : nullptr;
    if (setting.key != Blocked && !row)
        return fail(setting.line, QStringLiteral("unknown key %1").arg(quotedForMessage(setting.key)));
    HostTable &table = tableOf(hosts, *pattern);

    // The option's reader writes into options of their own, which start as
    // a run's do: a list holds only what this table gives.
    CommandLineOptions read;
    QList<int> blocked;
    for (qsizetype i = 0; i < setting.values.size(); ++i) {
        const int line = setting.valueLines.value(i, setting.line);
        const auto keyError = [&](const QString &message) {
            return fail(line, QStringLiteral("key '%1': %2").arg(setting.key, message));
        };
        QString value = setting.values.at(i);
        if (key && key->environment) {
            QString unset;
            const std::optional<QString> expanded = withEnvironment(value, &unset);
            if (!expanded)
                return keyError(QStringLiteral("environment variable %1 is not set").arg(unset));
            value = *expanded;
        }
        const GivenValue given{key ? QLatin1StringView(key->name) : Blocked, value};
        const QString error = row ? row->store(read, given) : readStatusCode(given, blocked);
        if (!error.isEmpty())
            return keyError(error);
    }
    if (row)
        key->take(read, table);
    else
        table.blocked = blocked;
    return QString();
}
