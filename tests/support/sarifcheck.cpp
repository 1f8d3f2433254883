#include "sarifcheck.h"

#include <QProcess>

int validateSarif(const QString &path, QByteArray *faults)
{
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(KORVEL_SCHEMA_CHECK), QStringLiteral(KORVEL_SARIF_SCHEMA), path});
    if (!check.waitForFinished(60000))
        return -1;
    *faults = check.readAllStandardOutput() + check.readAllStandardError();
    return check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1;
}
