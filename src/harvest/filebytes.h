#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Opens `file` (named `path`) for reading; throws std::runtime_error
// "Cannot open file <path>" (the path as given) when it cannot be opened.
// A folder cannot be opened.
void openForReading(QFile &file, const QString &path);

// Throws std::runtime_error "Failed to Load Stream": a file that opened but
// could not be read.
[[noreturn]] void failedToLoadStream();

// The whole content of a file, byte for byte. Throws as openForReading, and
// as failedToLoadStream when reading fails.
QByteArray readFileBytes(const QString &path);

// The first `maxBytes` bytes of a file (all of a shorter one), and the file's
// whole size. Throws as readFileBytes.
struct FileHead
{
    QByteArray bytes;
    qint64 fileSize = 0;
};
FileHead readFileHead(const QString &path, qint64 maxBytes);
