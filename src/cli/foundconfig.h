#pragma once

#include "cli/configfile.h"

// What a configuration file korvel-check found in the current folder, rather
// than one named with --config, may not set: each key's ConfigKey::Found, in
// a host's table as at the top, and no ${NAME} (an environment variable's
// value, which may be a secret) in a host's header.
// path is the file as found (korvel-check.toml); its folder is where the
// paths in it are read from. Returns the first refusal, "FILE:LINE: ..." with
// the key and how to accept the file, or nothing when every setting may stay.
QString foundConfigRefusal(const QList<ConfigSetting> &settings, const QList<ConfigKey> &keys, const QString &path);
