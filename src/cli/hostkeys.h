#pragma once

#include "cli/configfile.h"
#include "run/runoptions.h"

#include <QList>
#include <QString>
#include <QStringView>

// The keys a host's table of a configuration file ([hosts."github.com"]) may
// set, and how they are read: each as the option of the same name is, by
// the option's own reader, except blocked, which only a host has.

// Whether the option of that long name may be set for one host too.
bool isHostKey(const QString &option);
// Whether a host's table's key of that name reads ${NAME} as the
// environment variable NAME.
bool readsEnvironment(const QString &key);
// The keys a host's table alone may set.
QList<ConfigKey> hostOnlyKeys();

// Reads a setting of a host's table (ConfigSetting::host not empty) into the
// table of its pattern among hosts, made when there is none yet: its value
// takes the place of the run's for those hosts, whatever the command line
// says. In header and basic-auth, ${NAME} is the environment variable NAME.
// Returns the error, "FILE:LINE: host 'NAME': key 'KEY': ...", empty when
// there is none; fileName names the file in it.
QString readHostSetting(const ConfigSetting &setting, QList<RunOptions::HostTable> &hosts, const QString &fileName);
