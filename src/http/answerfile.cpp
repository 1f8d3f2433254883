#include "answerfile.h"

#ifdef Q_OS_UNIX
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

AnswerFile::AnswerFile(const QString &path)
    : m_path(QFile::encodeName(path))
{
}

AnswerFile::~AnswerFile()
{
    close();
}

bool AnswerFile::create()
{
    close();
    int fd;
    do {
        fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

AnswerFile::WriteResult AnswerFile::write(QByteArrayView bytes)
{
    if (m_fd < 0) {
        do {
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            return WriteResult::CannotOpen;
    }
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return WriteResult::CannotWrite;
        }
        data += written;
        left -= written;
    }
    return WriteResult::Written;
}

void AnswerFile::close()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

#else

AnswerFile::AnswerFile(const QString &path)
    : m_file(path)
{
}

AnswerFile::~AnswerFile() = default;

bool AnswerFile::create()
{
    m_file.close();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_file.close();
    return true;
}

AnswerFile::WriteResult AnswerFile::write(QByteArrayView bytes)
{
    if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return WriteResult::CannotOpen;
    return m_file.write(bytes.data(), bytes.size()) == bytes.size() ? WriteResult::Written
                                                                     : WriteResult::CannotWrite;
}

void AnswerFile::close()
{
    m_file.close();
}

#endif
