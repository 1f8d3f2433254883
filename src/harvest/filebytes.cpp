#include "filebytes.h"

#include <QScopeGuard>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
#ifdef Q_OS_UNIX
    // Read straight from the system: the check run reads the header file after
    // every request, and this takes half the calls of a QFile.
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    struct stat info{};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        throw std::runtime_error(QString(QStringLiteral("Cannot open file ") + path).toStdString());
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    FileHead head;
    head.fileSize = qint64(info.st_size);
    // A regular file is read up to the size it has: one call, no second one
    // to find its end. Other files, and files that tell no size (those of
    // /proc), are read until they end.
    const bool sized = S_ISREG(info.st_mode) && head.fileSize > 0;
    const qint64 want = sized ? qMin(maxBytes, head.fileSize) : maxBytes;
    head.bytes.resize(qsizetype(qMax<qint64>(want, 0)));
    qsizetype got = 0;
    while (got < head.bytes.size()) {
        const ssize_t n = ::read(fd, head.bytes.data() + got, size_t(head.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failedToLoadStream();
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    head.bytes.truncate(got);
    return head;
#else
    QFile file;
    openForReading(file, path);
    FileHead head;
    head.fileSize = file.size();
    head.bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        failedToLoadStream();
    return head;
#endif
}
