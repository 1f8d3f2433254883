#include "workflowcommands.h"

namespace {

// Undoes the escapes of `text` in one pass; false for a "%" that starts
// none of those allowed.
bool unescaped(const QString &text, bool property, QString *out)
{
    out->clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%') {
            *out += text.at(i);
            continue;
        }
        const QString code = text.mid(i + 1, 2).toUpper();
        if (code == u"25")
            *out += u'%';
        else if (code == u"0D")
            *out += u'\r';
        else if (code == u"0A")
            *out += u'\n';
        else if (property && code == u"3A")
            *out += u':';
        else if (property && code == u"2C")
            *out += u',';
        else
            return false;
        i += 2;
    }
    return true;
}

} // namespace

WorkflowLog readWorkflowLog(const QByteArray &bytes)
{
    WorkflowLog log;
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        log.error = QStringLiteral("the last line has no line break");
        return log;
    }
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    QString stopToken;
    for (const QByteArray &bytesOfLine : std::as_const(lines)) {
        const QString line = QString::fromUtf8(bytesOfLine);
        if (line.contains(u'\r')) {
            log.error = QStringLiteral("a CR in: ") + line;
            return log;
        }
        if (!stopToken.isEmpty()) {
            if (line == QStringLiteral("::") + stopToken + QStringLiteral("::"))
                stopToken.clear();
            else
                log.fenced += line;
            continue;
        }
        // The runner takes a line for a command after its leading blanks.
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(QStringLiteral("::"))) {
            log.plain += line;
            continue;
        }
        const qsizetype end = trimmed.indexOf(QStringLiteral("::"), 2);
        if (end < 0) {
            log.error = QStringLiteral("a command without its \"::\": ") + line;
            return log;
        }
        const QString head = trimmed.mid(2, end - 2);
        WorkflowCommand command;
        command.name = head.section(u' ', 0, 0);
        const QString properties = head.section(u' ', 1);
        if (!properties.isEmpty()) {
            for (const QString &property : properties.split(u',')) {
                const qsizetype equals = property.indexOf(u'=');
                QString value;
                if (equals <= 0 || !unescaped(property.mid(equals + 1), true, &value)) {
                    log.error = QStringLiteral("a property that is not KEY=VALUE escaped: ") + property;
                    return log;
                }
                command.properties.insert(property.left(equals), value);
            }
        }
        if (!unescaped(trimmed.mid(end + 2), false, &command.data)) {
            log.error = QStringLiteral("data not escaped: ") + line;
            return log;
        }
        if (command.name == u"stop-commands") {
            if (command.data.isEmpty()) {
                log.error = QStringLiteral("stop-commands without a token");
                return log;
            }
            stopToken = command.data;
            continue;
        }
        log.commands += command;
    }
    if (!stopToken.isEmpty())
        log.error = QStringLiteral("stop-commands never ended");
    return log;
}
