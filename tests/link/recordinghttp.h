#pragma once

#include "httpcomponent.h"

#include <QStringList>
#include <stdexcept>

// An HTTP component that only records what it was asked, for the tests that
// are about the window's side of the exchange. A request or disconnect can be
// made to fail; abort() never fails, as the component's contract says.
class RecordingHttp : public HttpComponent
{
public:
    QStringList calls;
    QString failRequestsWith;
    QString failDisconnectWith;

    void head(const QByteArray &url) override { request("head", url); }
    void get(const QByteArray &url) override { request("get", url); }
    void options(const QByteArray &url) override { request("options", url); }
    void abort() noexcept override { calls.append("abort"); }
    void disconnect() override
    {
        calls.append("disconnect");
        if (!failDisconnectWith.isEmpty())
            throw std::runtime_error(failDisconnectWith.toStdString());
    }

private:
    void request(const char *method, const QByteArray &url)
    {
        calls.append(QString::fromLatin1(method) + u' ' + QString::fromUtf8(url));
        if (!failRequestsWith.isEmpty())
            throw std::runtime_error(failRequestsWith.toStdString());
    }
};
