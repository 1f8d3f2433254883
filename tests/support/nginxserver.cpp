#include "nginxserver.h"

#include "closedport.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

NginxServer::NginxServer() = default;

NginxServer::~NginxServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QString NginxServer::program()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

bool NginxServer::start(const QByteArray &certificatePem, const QByteArray &keyPem, QString *error)
{
    const QString nginx = program();
    if (nginx.isEmpty()) {
        *error = QStringLiteral("nginx is not installed");
        return false;
    }
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // Its workers may run as another user: they only read what nginx itself
    // opened, but the folder must be open to them.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    QDir(m_dir.path()).mkdir(QStringLiteral("temp"));
    m_port = closedPort();
    const QString dir = m_dir.path();
    const QByteArray config = QStringLiteral(R"(
worker_processes 1;
error_log %1/error.log;
pid %1/nginx.pid;
events { worker_connections 1024; }
http {
    log_format k '$connection $server_protocol $request_method $uri $status';
    access_log %1/access.log k;
    client_body_temp_path %1/temp;
    proxy_temp_path %1/temp;
    fastcgi_temp_path %1/temp;
    uwsgi_temp_path %1/temp;
    scgi_temp_path %1/temp;
    keepalive_requests 100000;
    http2_max_requests 100000;
    server {
        listen 127.0.0.1:%2 ssl http2;
        ssl_certificate %1/server.pem;
        ssl_certificate_key %1/server.key;
        location / { return 200 "ok\n"; }
    }
}
)").arg(dir).arg(m_port).toUtf8();
    if (!writeTestFile(dir + QStringLiteral("/nginx.conf"), config)
        || !writeTestFile(dir + QStringLiteral("/server.pem"), certificatePem)
        || !writeTestFile(dir + QStringLiteral("/server.key"), keyPem)) {
        *error = QStringLiteral("cannot write nginx's configuration");
        return false;
    }
    m_process.setProgram(nginx);
    m_process.setArguments({QStringLiteral("-p"), dir, QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf"),
                            QStringLiteral("-e"), dir + QStringLiteral("/error.log"),
                            QStringLiteral("-g"), QStringLiteral("daemon off;")});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        *error = QStringLiteral("nginx does not start: %1").arg(m_process.errorString());
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (m_process.state() == QProcess::NotRunning) {
            QFile log(dir + QStringLiteral("/error.log"));
            log.open(QIODevice::ReadOnly);
            *error = QStringLiteral("nginx stopped: %1 %2")
                         .arg(QString::fromUtf8(m_process.readAll()), QString::fromUtf8(log.readAll()));
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    *error = QStringLiteral("nginx does not listen on port %1").arg(m_port);
    return false;
}

QByteArray NginxServer::url(const QByteArray &path) const
{
    return "https://127.0.0.1:" + QByteArray::number(m_port) + path;
}

QList<QByteArray> NginxServer::accessLog() const
{
    QFile log(m_dir.filePath(QStringLiteral("access.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = log.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}
