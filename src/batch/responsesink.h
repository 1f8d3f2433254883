#pragma once

#include "exchangesink.h"

#include <QByteArray>

// Keeps the header of an answer and, for a page whose links are wanted, its
// body up to a limit. Without a body to keep it ends the exchange as soon as
// the header is complete: a link check needs the status only, and a large
// file behind a link is then never downloaded. An exchange ended that way
// reports a failure whose message is StoppedAtBody; stoppedOnPurpose() tells
// it apart from a real one.
class ResponseSink : public ExchangeSink
{
public:
    static constexpr qsizetype MaxHeader = 256 * 1024;
    static const QString StoppedAtBody;

    // bodyLimit 0: the body is not wanted.
    explicit ResponseSink(qsizetype bodyLimit = 0);

    bool startHeader(QString *error) override;
    bool writeHeader(QByteArrayView bytes, QString *error) override;
    bool startBody(QString *error) override;
    bool writeBody(QByteArrayView bytes, QString *error) override;

    const QByteArray &header() const { return m_header; }
    const QByteArray &body() const { return m_body; }
    bool headerEnded() const { return m_headerEnded; }
    bool bodyCut() const { return m_bodyCut; }
    bool stoppedOnPurpose() const { return m_stopped; }

private:
    qsizetype m_bodyLimit;
    QByteArray m_header;
    QByteArray m_body;
    bool m_headerEnded = false;
    bool m_bodyCut = false;
    bool m_stopped = false;
};
