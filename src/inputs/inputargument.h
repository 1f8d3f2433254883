#pragma once

#include <QString>

// One source of URLs, in the order given on the command line; the report
// keeps that order.
struct InputArgument
{
    enum class Kind {
        Url,     // a positional argument: a URL, "-", a file, a folder or a glob
        UrlFile, // one URL per line; "-" is standard input
        Page,    // a local HTML file or a web page whose links are checked
    };
    Kind kind;
    QString text;
    friend bool operator==(const InputArgument &, const InputArgument &) = default;
};
