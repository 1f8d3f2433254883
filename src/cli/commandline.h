#pragma once

#include "cli/commandlineoptions.h"
#include "cli/configfile.h"

#include <QString>
#include <QStringList>

// The command line read, or the reason it cannot be (error non-empty).
struct ParsedCommandLine
{
    CommandLineOptions options;
    QString error;
};

// Reads the arguments (without the program name). Long options take their
// value as "--name value" or "--name=value"; short ones as "-j 8" or "-j8".
// A lone "-" is standard input; "--" ends the options.
// The settings of a configuration file (configName names it in errors)
// apply first, each only where the arguments leave its option out: an
// option on the command line replaces that key's value. A host's table's
// settings (ConfigSetting::host) are that host's own whatever the command
// line says (RunOptions::hosts).
ParsedCommandLine parseCommandLine(const QStringList &arguments, const QList<ConfigSetting> &config = {},
                                   const QString &configName = {});

// Why options that each read well cannot go together; empty when they can.
QString conflictingOptions(const CommandLineOptions &options);

// The configuration file the arguments ask for: the one --config names
// (named, so it must be there), else korvel-check.toml in the current folder
// if there is one; none with --no-config, --help or --version, or when the
// arguments cannot be read (path empty).
struct ConfigChoice
{
    QString path;
    bool named = false;
};
ConfigChoice configChoice(const QStringList &arguments);

// The keys a configuration file may set: one for every long option, under
// its name, except those only the command line has (--config, --no-config,
// --help and --version), and those of hosts' tables alone (hostOnlyKeys()).
QList<ConfigKey> configKeys();
