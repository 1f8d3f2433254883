#pragma once

#include <QByteArray>
#include <QString>

// The whole content of a file, byte for byte. Throws std::runtime_error
// "Cannot open file <path>" (the path as given) when it cannot be opened, and
// "Failed to Load Stream" when it opens but reading fails.
QByteArray readFileBytes(const QString &path);
