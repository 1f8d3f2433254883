#include "filebytes.h"

#include <QFile>

#include <stdexcept>

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    // QFile refuses folders itself, so a folder fails here like a missing file.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QString(QStringLiteral("Cannot open file ") + path).toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Failed to Load Stream");
    return bytes;
}
