#include "cli/commandline.h"

#include "cli/didyoumean.h"
#include "cli/hostkeys.h"
#include "cli/optiontable.h"
#include "core/messagetext.h"
#include "report/reportwriter.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace {

// Stores one option's value; returns the error text, empty when it is fine.
QString apply(CommandLineOptions &options, const OptionRow &row, const QString &value)
{
    return row.store(options, GivenValue{QLatin1StringView(row.longName), value});
}

QStringList longOptionNames()
{
    QStringList names;
    for (const OptionRow &row : optionTable())
        names.append(QLatin1StringView(row.longName));
    return names;
}

// The arguments split into options with their values and inputs, in order.
struct Tokens
{
    struct Item
    {
        const OptionRow *row = nullptr; // none for an input
        QString value;
        bool byShortName = false; // "-o", not "--output"
    };
    QList<Item> items;
    QString error;
};

Tokens tokenize(const QStringList &arguments)
{
    Tokens tokens;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            tokens.items.append({nullptr, argument});
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }

        const OptionRow *row = nullptr;
        std::optional<QString> value;
        QString shown;
        QString suggestion;
        if (argument.startsWith(u"--")) {
            const qsizetype equals = argument.indexOf(u'=');
            const QStringView name = QStringView(argument).sliced(2, (equals < 0 ? argument.size() : equals) - 2);
            row = findLongOption(name);
            shown = QStringLiteral("--") + name.toString();
            if (!row)
                suggestion = didYouMean(name, longOptionNames(), u"--");
            if (equals >= 0)
                value = argument.sliced(equals + 1);
        } else {
            row = findShortOption(argument.at(1));
            shown = argument.left(2);
            if (argument.size() > 2)
                value = argument.sliced(2);
        }
        if (!row) {
            // The first line as it always was: scripts read it.
            tokens.error = QStringLiteral("unknown option %1").arg(quotedForMessage(shown)) + suggestion;
            return tokens;
        }
        if (row->kind == ConfigKey::Type::Flag) {
            if (value) {
                tokens.error = QStringLiteral("option '%1' takes no value").arg(shown);
                return tokens;
            }
        } else if (!value && row->optionalValue) {
            value = QString();
        } else if (!value) {
            if (i + 1 >= arguments.size()) {
                tokens.error = QStringLiteral("option '%1' needs a value").arg(shown);
                return tokens;
            }
            value = arguments.at(++i);
        }
        tokens.items.append({row, value.value_or(QString()), !argument.startsWith(u"--")});
    }
    return tokens;
}

// -o was --format and -r --retries up to 0.5. For the release after, a
// command line written for those meanings is refused with the way to write
// it now, where it can mean nothing else: -o and a format's name that names
// no file, -r and a count that names none (a word an input cannot be
// anyway). Remove this with the release after that.
QString movedShortOption(const Tokens &tokens)
{
    for (qsizetype i = 0; i < tokens.items.size(); ++i) {
        const Tokens::Item &item = tokens.items.at(i);
        if (!item.row || !item.byShortName)
            continue;
        if (item.row->shortName == 'o' && ReportWriter::formatNamed(item.value) && !QFileInfo::exists(item.value))
            return QStringLiteral("-o now means --output; use --format %1").arg(item.value);
        if (item.row->shortName == 'r' && i + 1 < tokens.items.size()) {
            const Tokens::Item &next = tokens.items.at(i + 1);
            static const QRegularExpression count(QStringLiteral("^[0-9]{1,2}$"));
            if (!next.row && count.match(next.value).hasMatch() && !QFileInfo::exists(next.value))
                return QStringLiteral("-r now means --recurse; use --retries %1").arg(next.value);
        }
    }
    return QString();
}

} // namespace

QList<ConfigKey> configKeys()
{
    QList<ConfigKey> keys;
    for (const OptionRow &row : optionTable()) {
        if (row.use == OptionUse::CommandLineOnly)
            continue;
        const QLatin1StringView name(row.longName);
        keys.append({name, row.kind, row.use == OptionUse::Repeatable, row.found,
                     isHostKey(QString(name)) ? ConfigKey::Where::RunAndHosts : ConfigKey::Where::Run});
    }
    return keys + hostOnlyKeys();
}

ConfigChoice configChoice(const QStringList &arguments)
{
    const Tokens tokens = tokenize(arguments);
    if (!tokens.error.isEmpty())
        return {};
    // Only the options about the program count here: the others are read
    // after the file, and their mistakes said then.
    CommandLineOptions told;
    for (const Tokens::Item &item : tokens.items) {
        if (item.row && item.row->use == OptionUse::CommandLineOnly)
            apply(told, *item.row, item.value);
    }
    if (told.noConfig || told.help || told.version)
        return {};
    if (told.configFile)
        return {*told.configFile, true};
    return {QStringLiteral("korvel-check.toml"), false};
}

ParsedCommandLine parseCommandLine(const QStringList &arguments, const QList<ConfigSetting> &config,
                                   const QString &configName)
{
    ParsedCommandLine parsed;
    CommandLineOptions &options = parsed.options;
    const Tokens tokens = tokenize(arguments);
    if (!tokens.error.isEmpty()) {
        parsed.error = tokens.error;
        return parsed;
    }
    if (const QString moved = movedShortOption(tokens); !moved.isEmpty()) {
        parsed.error = moved;
        return parsed;
    }

    // A key counts only where the command line leaves its option out, and
    // comes before the command line's options.
    QSet<QString> given;
    for (const Tokens::Item &item : tokens.items) {
        if (item.row)
            given.insert(QLatin1StringView(item.row->longName));
    }
    for (const ConfigSetting &setting : config) {
        // A host's own value counts wherever the run's came from.
        if (!setting.host.isEmpty()) {
            parsed.error = readHostSetting(setting, options.hosts, configName);
            if (!parsed.error.isEmpty())
                return parsed;
            continue;
        }
        const OptionRow *row = findLongOption(setting.key);
        if (!row || row->use == OptionUse::CommandLineOnly) {
            parsed.error = QStringLiteral("%1:%2: unknown key %3")
                               .arg(configName)
                               .arg(setting.line)
                               .arg(quotedForMessage(setting.key))
                + didYouMean(setting.key, namesOf(configKeys()));
            return parsed;
        }
        if (given.contains(setting.key))
            continue;
        for (const QString &value : setting.values) {
            const QString error = apply(options, *row, value);
            if (!error.isEmpty()) {
                parsed.error =
                    QStringLiteral("%1:%2: key '%3': %4").arg(configName).arg(setting.line).arg(setting.key, error);
                return parsed;
            }
        }
    }

    for (const Tokens::Item &item : tokens.items) {
        if (!item.row) {
            options.inputs.append({InputArgument::Kind::Url, item.value});
            continue;
        }
        const QString error = apply(options, *item.row, item.value);
        if (!error.isEmpty()) {
            parsed.error = error;
            return parsed;
        }
    }
    if (options.inputs.isEmpty() && options.sitemaps.isEmpty() && !options.help && !options.version)
        parsed.error = QStringLiteral("no URL, URL file or page given");
    else if (const QString conflict = conflictingOptions(options); !conflict.isEmpty())
        parsed.error = conflict;
    return parsed;
}

QString conflictingOptions(const CommandLineOptions &options)
{
    // A crawl finds its URLs as it goes: a host's pages cannot be shared out
    // before they are known.
    if (options.shard && options.recurse)
        return QStringLiteral("--shard cannot be used with --recurse: it shares out URL lists and pages' links");
    // Without a cache there is no verdict to age: the option would do nothing.
    if (options.maxCacheAgeSeconds && options.cacheFile.isEmpty())
        return QStringLiteral("--max-cache-age given without --cache: it says how old a cached verdict may be");
    // Without a cache no run remembers the one before: every failure would
    // be the first, and nothing broken ever.
    if (options.failAfter > 1 && options.cacheFile.isEmpty())
        return QStringLiteral("--fail-after given without --cache: it counts the runs a URL failed in, which the cache keeps");
    return QString();
}
