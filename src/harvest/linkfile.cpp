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

// Writes the file whole or not at all; `writeEntries` writes the content.
template <typename WriteEntries>
void replaceLinkFile(const QString &path, WriteEntries writeEntries)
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
    writeEntries(file);
    // A failed write is remembered and makes commit() fail; the old file then
    // stays untouched.
    if (!file.commit())
        cannotCreate(path);
}

} // namespace

void writeLinkFile(const QString &path, const QList<QByteArray> &entries)
{
    replaceLinkFile(path, [&](QSaveFile &file) {
        for (const QByteArray &entry : entries) {
            file.write(entry);
            file.write("\r\n", 2);
        }
    });
}

void writeLinkFile(const QString &path, const CompactByteList &entries)
{
    // Gathered into large pieces: a million entries would otherwise be two
    // million small writes.
    constexpr qsizetype Piece = 1024 * 1024;
    replaceLinkFile(path, [&](QSaveFile &file) {
        QByteArray piece;
        piece.reserve(Piece + 2);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QByteArrayView entry = entries.at(i);
            if (piece.size() + entry.size() > Piece && !piece.isEmpty()) {
                file.write(piece);
                piece.resize(0);
            }
            if (entry.size() > Piece)
                file.write(entry.data(), entry.size());
            else
                piece.append(entry);
            piece.append("\r\n", 2);
        }
        file.write(piece);
    });
}
