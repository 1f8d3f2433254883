#include "report/githubreport.h"

#include "report/cifindings.h"
#include "report/folderpaths.h"
#include "report/textsummary.h"

#include <QRandomGenerator>

namespace {

// The error annotations GitHub shows of one step.
constexpr qsizetype AnnotatedErrors = 10;

QString escapedData(const QString &text)
{
    QString escaped = text;
    return escaped.replace(u'%', QStringLiteral("%25"))
        .replace(u'\r', QStringLiteral("%0D"))
        .replace(u'\n', QStringLiteral("%0A"));
}

QString escapedProperty(const QString &text)
{
    return escapedData(text).replace(u':', QStringLiteral("%3A")).replace(u',', QStringLiteral("%2C"));
}

QString errorCommand(const CiFinding &finding)
{
    QString properties;
    if (!finding.path.isEmpty()) {
        properties = QStringLiteral("file=") + escapedProperty(finding.path);
        if (finding.location.line > 0) {
            properties += QStringLiteral(",line=") + QString::number(finding.location.line);
            if (finding.location.column > 0)
                properties += QStringLiteral(",col=") + QString::number(finding.location.column);
        }
        properties += u',';
    }
    properties += QStringLiteral("title=broken link");
    return QStringLiteral("::error ") + properties + QStringLiteral("::") + escapedData(finding.placedMessage())
         + u'\n';
}

} // namespace

QByteArray githubReport(const QList<CheckResult> &broken, const RunSummary &summary, const FolderPaths &fromRoot,
                        const QString &stopToken)
{
    const QList<CiFinding> findings = ciFindings(broken, fromRoot);
    QString text;
    for (qsizetype i = 0; i < findings.size() && i < AnnotatedErrors; ++i)
        text += errorCommand(findings.at(i));
    const qsizetype rest = findings.size() - AnnotatedErrors;
    if (rest > 0) {
        text += QStringLiteral("::stop-commands::") + stopToken + u'\n';
        for (qsizetype i = AnnotatedErrors; i < findings.size(); ++i) {
            const CiFinding &finding = findings.at(i);
            text += escapedData(finding.where() + QStringLiteral(": ") + finding.message) + u'\n';
        }
        text += QStringLiteral("::") + stopToken + QStringLiteral("::\n");
        text += QStringLiteral("::notice title=korvel-check::%1 more broken %2 listed above without an annotation: "
                               "GitHub shows %3 errors of a step\n")
                    .arg(rest)
                    .arg(rest == 1 ? QStringLiteral("link is") : QStringLiteral("links are"))
                    .arg(AnnotatedErrors);
    }
    return text.toUtf8() + textSummary(summary, TextStyle());
}

QByteArray githubDocument(const QList<CheckResult> &broken, const RunSummary &summary, const QString &)
{
    // Random, so that no page's text can end the fence early.
    const quint64 parts[2] = {QRandomGenerator::system()->generate64(), QRandomGenerator::system()->generate64()};
    const QString token = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(parts), sizeof parts).toHex());
    return githubReport(broken, summary, FolderPaths::repositoryRoot(), token);
}
