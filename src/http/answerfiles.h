#pragma once

#include "answerfile.h"
#include "exchangesink.h"

#include <QString>

// The header file and the body file of the component: each is created anew
// (emptied) when the exchange starts a new header or body, and written
// straight through, so that whatever has arrived is on disk whenever the
// request ends, however it ends. Memory holds no more than one chunk of the
// answer.
class AnswerFiles : public ExchangeSink
{
public:
    // headerPath and bodyPath are where the files go; headerName and bodyName
    // are how messages name them.
    AnswerFiles(const QString &headerPath, const QString &headerName, const QString &bodyPath,
                const QString &bodyName);

    bool startHeader(QString *error) override;
    bool writeHeader(QByteArrayView bytes, QString *error) override;
    bool startBody(QString *error) override;
    bool writeBody(QByteArrayView bytes, QString *error) override;

    void close();

private:
    static bool create(AnswerFile &file, const QString &name, QString *error);
    static bool write(AnswerFile &file, QByteArrayView bytes, const QString &name, QString *error);

    AnswerFile m_header;
    QString m_headerName;
    AnswerFile m_body;
    QString m_bodyName;
};
