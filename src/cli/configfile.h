#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A key a configuration file may set: a long option of the command line,
// under the same name, holding the same kind of value; some also, or only,
// in a host's table.
struct ConfigKey
{
    enum class Type {
        Flag,    // true or false
        Count,   // a whole number
        Number,  // a whole number or one with a fraction
        Text,    // a string
    };
    // What a file found in the current folder may set with the key. Nobody
    // named the file: it may be the checkout of a pull request nobody has
    // read. A file named with --config may set anything.
    enum class Found {
        Free,        // anything: how the run checks and reports, not what goes where
        Destination, // nothing: the key decides where requests go
        Trust,       // nothing: the key decides which servers are trusted
        Logins,      // nothing: the key decides which logins are sent
        Inputs,      // files inside its folder, no URL (a web page would get the command line's headers)
        Path,        // files or folders inside its folder
        Headers,     // no Host header: libcurl sends a request the cookies of the site it names
    };
    // Where in the file the key may be: at the top, for the whole run, and
    // in a host's table ([hosts."github.com"]), for the hosts it names.
    enum class Where {
        Run,
        RunAndHosts,
        Hosts,
    };
    QString name;
    Type type = Type::Text;
    bool repeatable = false; // an array of the type above
    Found found = Found::Free;
    Where where = Where::Run;
};

// The keys' names, in their order.
QStringList namesOf(const QList<ConfigKey> &keys);

// One key of a file, as the values the command line would give its option
// ("per-host = 4" as "--per-host 4"): a flag set to true holds one empty
// value, one set to false none.
struct ConfigSetting
{
    QString key;
    QStringList values;
    int line = 0;
    QList<int> valueLines; // the line of each value: an array's items may have lines of their own
    // The name of the host's table the key is in, as written
    // ("*.example.org", a pattern HostPolicy::patternOf() reads); empty: a
    // setting of the run's.
    QString host;
};

// The settings of a configuration file, or why it cannot be used: error is
// "FILE:LINE: ..." and names the key when one is at fault.
struct ConfigReading
{
    QList<ConfigSetting> settings; // in the order of the file's lines
    QString error;
};

// Reads a TOML configuration's bytes against the keys it may set; fileName
// only names it in errors. The one table it may hold is hosts, of a table for
// each host pattern (a host, or *. and a domain), which holds the keys that
// may be set per host. Any key not among keys or where it may not be, any
// value of another type, any other table, a pattern that is none and one
// named twice are errors: nothing is skipped silently.
ConfigReading readConfigText(const QByteArray &text, const QString &fileName, const QList<ConfigKey> &keys);

// Reads the file at path (at most MaxConfigBytes) with readConfigText.
ConfigReading readConfigFile(const QString &path, const QList<ConfigKey> &keys);

// A configuration file is a few lines; a larger file is not one.
inline constexpr qint64 MaxConfigBytes = 1024 * 1024;
