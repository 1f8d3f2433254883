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

bool AnswerFiles::create(AnswerFile &file, const QString &name, QString *error)
{
    if (file.create())
        return true;
    *error = QStringLiteral("Cannot create file %1").arg(name);
    return false;
}

bool AnswerFiles::write(AnswerFile &file, QByteArrayView bytes, const QString &name, QString *error)
{
    switch (file.write(bytes)) {
    case AnswerFile::WriteResult::Written:
        return true;
    case AnswerFile::WriteResult::CannotOpen:
        // The file was made a moment ago; failing to open it again is a
        // failure to create it, as far as the user can tell.
        *error = QStringLiteral("Cannot create file %1").arg(name);
        return false;
    case AnswerFile::WriteResult::CannotWrite:
        break;
    }
    *error = QStringLiteral("Cannot write file %1").arg(name);
    return false;
}
