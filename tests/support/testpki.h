#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

// A certificate authority made at test time with the openssl command, and
// server certificates it signs. Nothing of it outlives the object.
//
//   TestPki pki;
//   QVERIFY2(pki.isValid(), qPrintable(pki.errorString()));
//   const TestPki::Identity server = pki.issue("DNS:localhost,IP:127.0.0.1");
//   scriptedServer.startTls(server.certificate, server.key);
//   client.TlsConfiguration.addCaCertificate(pki.authority());
class TestPki
{
public:
    struct Identity
    {
        QSslCertificate certificate;
        QSslKey key;
        bool isValid() const { return !certificate.isNull() && !key.isNull(); }
    };

    TestPki();

    bool isValid() const { return !m_authority.isNull(); }
    QString errorString() const { return m_error; }
    QSslCertificate authority() const { return m_authority; }

    // A server certificate for the given subjectAltName list (openssl syntax,
    // e.g. "DNS:localhost,IP:127.0.0.1"), signed by the authority.
    Identity issue(const QString &subjectAltNames);

private:
    bool run(const QStringList &arguments);

    QTemporaryDir m_dir;
    QSslCertificate m_authority;
    QString m_error;
    int m_issued = 0;
};
