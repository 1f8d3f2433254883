#include "answerfiles.h"

AnswerFiles::AnswerFiles(const QString &headerPath, const QString &headerName, const QString &bodyPath,
                         const QString &bodyName)
    : m_header(headerPath)
    , m_headerName(headerName)
    , m_body(bodyPath)
    , m_bodyName(bodyName)
{
}

bool AnswerFiles::startHeader(QString *error)
{
    return create(m_header, m_headerName, error);
}

bool AnswerFiles::writeHeader(QByteArrayView bytes, QString *error)
{
    return write(m_header, bytes, m_headerName, error);
}

bool AnswerFiles::startBody(QString *error)
{
    return create(m_body, m_bodyName, error);
}

bool AnswerFiles::writeBody(QByteArrayView bytes, QString *error)
{
    return write(m_body, bytes, m_bodyName, error);
}

void AnswerFiles::close()
{
    m_header.close();
    m_body.close();
}

bool AnswerFiles::create(QFile &file, const QString &name, QString *error)
{
    file.close();
    // Emptied and closed before it is written: ext4 flushes a file to the
    // disk when it is closed after being emptied and written in one opening,
    // which would cost a disk write for every request.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.close();
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return true;
    }
    *error = QStringLiteral("Cannot create file %1").arg(name);
    return false;
}

bool AnswerFiles::write(QFile &file, QByteArrayView bytes, const QString &name, QString *error)
{
    if (file.write(bytes.data(), bytes.size()) == bytes.size())
        return true;
    *error = QStringLiteral("Cannot write file %1").arg(name);
    return false;
}
