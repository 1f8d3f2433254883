#pragma once

#include "cli/commandlineoptions.h"
#include "cli/configfile.h"
#include "cli/valuereaders.h"

#include <QChar>
#include <QStringList>
#include <QStringView>

#include <span>

// Where an option may be given.
enum class OptionUse {
    Once,           // a later value replaces an earlier one
    Repeatable,     // every value counts; an array in a configuration file
    CommandLineOnly // about the program itself, not a setting: no configuration key
};

// The part of --help an option is listed in.
enum class HelpSection {
    Inputs,
    LocalDocuments,
    Crawling,
    Checking,
    Client,
    Output,
    BetweenRuns,
    Configuration,
};

// One option of korvel-check: the command line reads it, --help lists it, a
// configuration file has a key for it and the bash completion offers it, all
// from this row.
struct OptionRow
{
    // Reads the value into the options; returns why it is refused, empty
    // when it is not. A flag's value is empty.
    using Store = QString (*)(CommandLineOptions &options, const GivenValue &value);
    // The names the value may be, for --help (and so for the completion).
    using Choices = QStringList (*)();

    const char *longName;
    char shortName = 0; // 0: none
    // What the value is: a Flag takes none (true or false in a
    // configuration file); the others take one, "--name VALUE" or
    // "--name=VALUE", and a key of that type.
    ConfigKey::Type kind = ConfigKey::Type::Flag;
    // The value as --help writes it: N, S, FILE, DIR, URL, REGEX, ... A
    // value written several ways has one a line. The completion offers
    // files after one that names a FILE, folders after a DIR.
    const char *valueName = nullptr;
    // A Text option whose value may be left out: "--name" alone (its store
    // gets an empty value), or "--name=VALUE"; never "--name VALUE", which
    // would take the next argument. Its valueName is written "=VALUE".
    bool optionalValue = false;
    OptionUse use = OptionUse::Once;
    // What a configuration file found in the current folder may set with
    // the option's key (foundConfigRefusal()).
    ConfigKey::Found found = ConfigKey::Found::Free;
    HelpSection section = HelpSection::Inputs;
    // What the option does, as one paragraph: --help wraps it. An option
    // with choices lists them first.
    const char *help = nullptr;
    Choices choices = nullptr;
    Store store = nullptr;
};

// Every option, in the order --help lists them.
std::span<const OptionRow> optionTable();

// The row of "--name" or "-c"; nullptr when there is none.
const OptionRow *findLongOption(QStringView name);
const OptionRow *findShortOption(QChar name);
