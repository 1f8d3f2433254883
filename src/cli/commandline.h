#pragma once

#include "checkoptions.h"

#include <QString>
#include <QStringList>

// The command line read, or the reason it cannot be (error non-empty).
struct ParsedCommandLine
{
    CheckOptions options;
    QString error;
};

// Reads the arguments (without the program name). Long options take their
// value as "--name value" or "--name=value"; short ones as "-j 8" or "-j8".
// A lone "-" is standard input; "--" ends the options.
ParsedCommandLine parseCommandLine(const QStringList &arguments);

// The text of --help.
QString helpText();
