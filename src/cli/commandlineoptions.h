#pragma once

#include "cli/colourchoice.h"
#include "report/reportwriter.h"
#include "run/runoptions.h"

#include <QString>

#include <optional>

// Everything korvel-check is told: what its run is told, and what only the
// program knows of: how the report is written, the progress bar, which
// configuration file is read, --help and --version.
struct CommandLineOptions : RunOptions
{
    ReportFormat format = ReportFormat::Text;
    QString output;         // the report's file; empty: standard output
    bool brokenOnly = false;
    bool verbose = false;   // text: a line per URL as its result comes
    ColourChoice colour = ColourChoice::Auto;
    bool allPlaces = false; // every place of a URL broken on many pages
    bool failOnBlocked = false; // --fail-on blocked: a blocked URL fails the run too
    enum class Fix { None, Write, Diff };
    Fix fix = Fix::None;    // --fix: mend the links in their documents, or print the diff
    bool progress = true;   // drawn only when standard error is a terminal
    std::optional<QString> configFile; // --config: a file that must be there (even when named '')
    bool noConfig = false;
    bool help = false;
    bool version = false;
};
