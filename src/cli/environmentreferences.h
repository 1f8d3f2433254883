#pragma once

#include <QString>

#include <optional>

// "${NAME}" in a configuration value stands for the environment variable
// NAME, so that a token or password stays out of a file that is committed.
// NAME is a letter or "_", then letters, digits and "_"; a "$" in any other
// place is itself. Values put in are not read again for references.

// The name of the first reference in text; empty: there is none.
QString firstReferenceIn(const QString &text);

// text with each reference replaced by its variable's value; nullopt, with
// the first name whose variable is not set in *unset, when one is not.
std::optional<QString> withEnvironment(const QString &text, QString *unset);
