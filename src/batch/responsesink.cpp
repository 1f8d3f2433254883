#include "responsesink.h"

const QString ResponseSink::StoppedAtBody = QStringLiteral("stopped after the header");

ResponseSink::ResponseSink(qsizetype bodyLimit)
    : m_bodyLimit(bodyLimit)
{
}

bool ResponseSink::startHeader(QString *)
{
    m_header.clear();
    m_headerEnded = false;
    return true;
}

bool ResponseSink::writeHeader(QByteArrayView bytes, QString *error)
{
    if (m_header.size() + bytes.size() > MaxHeader) {
        *error = QStringLiteral("answer header longer than %1 bytes").arg(MaxHeader);
        return false;
    }
    m_header += bytes;
    return true;
}

bool ResponseSink::startBody(QString *error)
{
    m_headerEnded = true;
    m_body.clear();
    if (m_bodyLimit > 0)
        return true;
    m_stopped = true;
    *error = StoppedAtBody;
    return false;
}

bool ResponseSink::writeBody(QByteArrayView bytes, QString *error)
{
    if (m_body.size() + bytes.size() > m_bodyLimit) {
        // Enough of the page: its links so far are kept, the rest is not read.
        m_body += bytes.first(m_bodyLimit - m_body.size());
        m_bodyCut = true;
        m_stopped = true;
        *error = StoppedAtBody;
        return false;
    }
    m_body += bytes;
    return true;
}
