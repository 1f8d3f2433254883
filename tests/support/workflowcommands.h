#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A step's output as the GitHub Actions runner reads it, by the grammar its
// documentation gives: a line "::NAME::DATA" or "::NAME KEY=VALUE,...::DATA"
// is a workflow command, with "%25", "%0D" and "%0A" standing for "%", CR
// and LF in the data, and also "%3A" and "%2C" for ":" and "," in a value;
// the lines between "::stop-commands::TOKEN" and "::TOKEN::" are not
// commands, whatever they hold.
struct WorkflowCommand
{
    QString name;
    QMap<QString, QString> properties;
    QString data;
};

struct WorkflowLog
{
    QList<WorkflowCommand> commands; // stop-commands and its end left out
    QStringList fenced;              // the lines between them, as written
    QStringList plain;               // the other lines that are no command
    // What the grammar refuses: a command without its "::" after the
    // properties, a property without "=", a "%" that starts no escape the
    // place allows, a CR, an unended fence. Empty when all is well.
    QString error;
};

// Reads every line of bytes (each ended by LF).
WorkflowLog readWorkflowLog(const QByteArray &bytes);
