#pragma once

#include <QByteArrayView>
#include <QString>

// Where an exchange puts the answer it reads. Each answer (each redirect
// leg) starts a new header once the request has been sent and a new body once
// its header has ended. A method that fails returns false and sets *error to
// the user's message; the exchange then fails with it.
class ExchangeSink
{
public:
    virtual ~ExchangeSink() = default;

    virtual bool startHeader(QString *error) = 0;
    virtual bool writeHeader(QByteArrayView bytes, QString *error) = 0;
    virtual bool startBody(QString *error) = 0;
    virtual bool writeBody(QByteArrayView bytes, QString *error) = 0;
};
