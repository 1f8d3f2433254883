#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// nginx serving HTTP/2 (and HTTP/1.1) over TLS on 127.0.0.1, started by the
// test with a configuration of its own in a temporary folder, and stopped
// with the object. Every location answers 200; the access log records each
// request's connection number and protocol.
class NginxServer
{
public:
    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // The nginx program, or empty when it is not installed.
    static QString program();

    // Starts it with this certificate and key (PEM); false, with the reason
    // in *error, when it does not come up.
    bool start(const QByteArray &certificatePem, const QByteArray &keyPem, QString *error);
    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>" followed by path.
    QByteArray url(const QByteArray &path) const;

    // One line per request so far: "<connection> <protocol> <method> <uri> <status>".
    QList<QByteArray> accessLog() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
