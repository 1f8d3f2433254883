#include "core/outputfile.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

namespace {

// What gathers before it is handed on: a report of millions of lines costs
// few writes, and one read through a pipe still sees results as they come.
// As much as Qt's own file buffer holds.
constexpr qsizetype BufferSize = 16 * 1024;

} // namespace

OutputFile::OutputFile(const QString &path, Stream stream)
    : m_path(path)
    , m_stream(stream == Stream::Error ? STDERR_FILENO : STDOUT_FILENO)
    , m_file(path)
    , m_direct(path)
{
}

bool OutputFile::open()
{
    bool opened = false;
    if (m_path.isEmpty()) {
        m_device = &m_standardOutput;
        opened = m_standardOutput.open(m_stream, QIODevice::WriteOnly | QIODevice::Unbuffered,
                                       QFileDevice::DontCloseHandle);
        // Someone at a terminal sees each result as it comes.
        m_passThrough = isatty(m_stream);
    } else if (const QFileInfo existing(m_path); existing.exists() && !existing.isFile() && !existing.isDir()) {
        // A device, a pipe or a socket (/dev/null, /dev/stderr, a named
        // pipe a script reads): written to where it is. Replacing it would
        // put a plain file in its place, and for /dev/null as root break
        // every program on the machine.
        m_device = &m_direct;
        opened = m_direct.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    } else {
        m_device = &m_file;
        opened = m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    if (!opened)
        return fail(m_device->errorString());
    m_buffer.reserve(BufferSize);
    return true;
}

bool OutputFile::write(QByteArrayView bytes)
{
    if (m_failed || !m_device)
        return false;
    if (m_buffer.size() + bytes.size() > BufferSize) {
        if (!writeOut(m_buffer))
            return false;
        m_buffer.truncate(0); // its capacity kept
    }
    if (m_passThrough || bytes.size() >= BufferSize)
        return writeOut(bytes);
    m_buffer.append(bytes);
    return true;
}

bool OutputFile::commit()
{
    if (m_failed || !m_device || !writeOut(m_buffer))
        return false;
    m_buffer.truncate(0);
    if (m_device != &m_file)
        return true; // nothing to replace; a device or pipe is not synced
    // Some file systems tell of a failed write only when the file is synced
    // (NFS, a disk whose space runs out as the cache is written back), and
    // QSaveFile's own sync goes unchecked. Special files that cannot be
    // synced say EINVAL or EROFS.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return fail(qt_error_string(errno));
    if (!m_file.commit()) {
        m_failed = true;
        m_reason = m_file.errorString();
        return false;
    }
    return true;
}

QString OutputFile::name() const
{
    if (m_path.isEmpty())
        return m_stream == STDERR_FILENO ? QStringLiteral("standard error") : QStringLiteral("standard output");
    return m_path;
}

QString OutputFile::writeWhole(const QString &path, QByteArrayView bytes)
{
    Q_ASSERT(!path.isEmpty());
    OutputFile file(path);
    if (file.open() && file.write(bytes))
        file.commit();
    return file.reason();
}

bool OutputFile::writeOut(QByteArrayView bytes)
{
    // A write the system takes only in part is asked again for the rest: the
    // next one fails with the reason (a full disk takes what fits first).
    while (!bytes.isEmpty()) {
        const qint64 written = m_device->write(bytes.data(), bytes.size());
        if (written <= 0)
            return fail(m_device->errorString());
        bytes = bytes.sliced(written);
    }
    return true;
}

bool OutputFile::fail(const QString &reason)
{
    m_failed = true;
    m_reason = reason.isEmpty() ? QStringLiteral("write error") : reason;
    // The temporary file goes now, not when this is destroyed: a run that
    // fails ends at once, without destructors.
    if (m_device == &m_file && m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit();
    }
    return false;
}
