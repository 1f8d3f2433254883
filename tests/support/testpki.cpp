#include "testpki.h"

#include <QFile>
#include <QProcess>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList EcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

} // namespace

TestPki::TestPki()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return;
    }
    if (!run(QStringList{"req", "-x509"} + EcKey
             + QStringList{"-keyout", m_dir.filePath("ca.key"), "-out", m_dir.filePath("ca.crt"), "-days", "2",
                           "-subj", "/CN=Korvel Test CA"}))
        return;
    m_authority = QSslCertificate(readFile(m_dir.filePath("ca.crt")), QSsl::Pem);
    if (m_authority.isNull())
        m_error = QStringLiteral("the test authority's certificate cannot be read");
}

TestPki::Identity TestPki::issue(const QString &subjectAltNames)
{
    const QString name = QStringLiteral("server%1").arg(++m_issued);
    const QString key = m_dir.filePath(name + ".key");
    const QString request = m_dir.filePath(name + ".csr");
    const QString certificate = m_dir.filePath(name + ".crt");
    const QString extensions = m_dir.filePath(name + ".ext");
    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly))
        return Identity();
    ext.write("subjectAltName=" + subjectAltNames.toUtf8() + "\n");
    ext.close();

    if (!run(QStringList{"req"} + EcKey + QStringList{"-keyout", key, "-out", request, "-subj", "/CN=" + name})
        || !run({"x509", "-req", "-in", request, "-CA", m_dir.filePath("ca.crt"), "-CAkey", m_dir.filePath("ca.key"),
                 "-CAcreateserial", "-out", certificate, "-days", "2", "-extfile", extensions}))
        return Identity();
    return {QSslCertificate(readFile(certificate), QSsl::Pem), QSslKey(readFile(key), QSsl::Ec, QSsl::Pem)};
}

bool TestPki::run(const QStringList &arguments)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(arguments.first(), QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString());
        return false;
    }
    return true;
}
