#pragma once

#include <QString>

class LineBuffer;

// Loads the URL file at `path` (named so in messages) into `lines`; false,
// with the user's message, when it cannot be opened or read ("cannot open
// urls.txt: no such file or directory") or is longer than the lines may
// hold. LineBuffer's own words are the window's; these are korvel-check's.
bool loadUrlFile(LineBuffer &lines, const QString &path, QString *error);

// "NAME is too long: a list of URLs holds at most 1 GiB", for a URL file or
// standard input whose lines are more than `capacity` bytes; `name` as the
// message shows it.
QString urlListTooLong(const QString &name, qsizetype capacity);
