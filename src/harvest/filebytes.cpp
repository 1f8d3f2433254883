#include "filebytes.h"

#include <stdexcept>

void openForReading(QFile &file, const QString &path)
{
    file.setFileName(path);
    // QFile refuses folders itself, so a folder fails here like a missing file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error(QString(QStringLiteral("Cannot open file ") + path).toStdString());
}

void failedToLoadStream()
{
    throw std::runtime_error("Failed to Load Stream");
}

QByteArray readFileBytes(const QString &path)
{
    QFile file;
    openForReading(file, path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        failedToLoadStream();
    return bytes;
}

FileHead readFileHead(const QString &path, qint64 maxBytes)
{
    QFile file;
    openForReading(file, path);
    FileHead head;
    head.fileSize = file.size();
    head.bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        failedToLoadStream();
    return head;
}
