#pragma once

#include <QFile>
#include <QString>
#include <QStringView>

// How a message shows what came from outside. A value the user gave, a
// file's name or a key read from a file may hold anything, a line break
// too, and a message is read line by line by people and scripts alike.

// The text with each control character written as an escape (\n, \r, \t,
// \x01, \x7f; \u009b for C1): a message never breaks inside a value, nor
// gives a terminal an escape sequence.
QString escapedForMessage(QStringView text);

// The same between single quotes, as messages name a value: 'docs/*.md'.
QString quotedForMessage(QStringView text);

// Why `file` could not be opened or read, as the end of a message: the
// system's words in lower case ("permission denied", "no such file or
// directory"), "it is a folder" for a folder.
QString fileFailureReason(const QFile &file);
