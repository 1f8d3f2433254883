#pragma once

#include "httpcomponent.h"

#include <QStringList>
#include <stdexcept>

// An HTTP component that only records what it was asked, for the tests that
// are about the window's side of the exchange. Each call can be made to fail.
class RecordingHttp : public HttpComponent
{
public:
    QStringList calls;
    QString failAbortWith;
    QString failDisconnectWith;

    void head(const QByteArray &url) override { calls.append("head " + QString::fromUtf8(url)); }
    void get(const QByteArray &url) override { calls.append("get " + QString::fromUtf8(url)); }
    void options(const QByteArray &url) override
    {
        calls.append("options " + QString::fromUtf8(url));
    }
    void abort() override
    {
        calls.append("abort");
        if (!failAbortWith.isEmpty())
            throw std::runtime_error(failAbortWith.toStdString());
    }
    void disconnect() override
    {
        calls.append("disconnect");
        if (!failDisconnectWith.isEmpty())
            throw std::runtime_error(failDisconnectWith.toStdString());
    }
};
