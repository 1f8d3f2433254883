#include "linkfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

[[noreturn]] void cannotCreate(const QString &path)
{
    throw std::runtime_error(QString(QStringLiteral("Cannot create file ") + path).toStdString());
}

// A file nobody may write to is read-only even for a user the system lets
// through anyway (root), as a read-only file is for every user elsewhere.
bool isReadOnly(const QString &path)
{
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!(QFile::permissions(path) & anyWrite))
        return true;
    // Appending opens for writing without changing a byte.
    QFile probe(path);
    return !probe.open(QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace

void writeLinkFile(const QString &path, const QList<QByteArray> &entries)
{
    const QFileInfo info(path);
    if (info.isDir())
        cannotCreate(path);
    // The new content goes to a fresh file that is renamed over the old one,
    // which would also replace a read-only file: refuse that first.
    if (info.exists() && isReadOnly(path))
        cannotCreate(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotCreate(path);
    for (const QByteArray &entry : entries) {
        file.write(entry);
        file.write("\r\n", 2);
    }
    // A failed write is remembered and makes commit() fail; the old file then
    // stays untouched.
    if (!file.commit())
        cannotCreate(path);
}
