#pragma once

#include "cli/valuereaders.h"

#include <QByteArray>
#include <QString>

// A secret token given to the program: a file of one line
// (--github-token-file), or an environment variable (GITHUB_TOKEN). A token
// is printable ASCII without blanks, as it goes into a request's header
// line; no message ever repeats it or any of the file's text.

// The longest token taken, and so the most of a file that is read.
inline constexpr qsizetype MaxTokenBytes = 4096;

// Reads the token in the file given.value names: its one line, blanks and
// the line break around it dropped (a pipe such as <(...) works too).
QString readTokenFile(const GivenValue &given, QByteArray &into);

// The token of an environment variable, blanks around it dropped; into
// stays empty where the variable is unset or blank. Why it is refused, empty
// when it is not.
QString readTokenVariable(const char *name, QByteArray &into);
