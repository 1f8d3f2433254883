#include "report/githubreport.h"

#include "report/cifindings.h"
#include "report/folderpaths.h"
#include "report/textsummary.h"

#include <QHash>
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

// The command of a finding's kind and its title: a broken link is an
// error, a blocked one a warning, a permanent redirect a notice.
QString annotationCommand(const CiFinding &finding)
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
    QString command;
    switch (finding.kind) {
    case CiFinding::Kind::Broken:
        command = QStringLiteral("::error ");
        properties += QStringLiteral("title=broken link");
        break;
    case CiFinding::Kind::Blocked:
        command = QStringLiteral("::warning ");
        properties += QStringLiteral("title=blocked link");
        break;
    case CiFinding::Kind::PermanentRedirect:
        command = QStringLiteral("::notice ");
        properties += QStringLiteral("title=permanent redirect");
        break;
    }
    return command + properties + QStringLiteral("::") + escapedData(finding.placedMessage()) + u'\n';
}

} // namespace

QByteArray githubReport(const QList<CheckResult> &broken, const RunSummary &summary, const FolderPaths &fromRoot,
                        const QString &stopToken)
{
    const QList<CiFinding> findings = ciFindings(broken, fromRoot);
    // GitHub shows as many of each command: the first of each kind are
    // annotated, the rest listed as plain lines.
    QString text;
    QList<const CiFinding *> plain;
    QHash<int, qsizetype> annotated;
    qsizetype brokenRest = 0;
    for (const CiFinding &finding : findings) {
        qsizetype &count = annotated[int(finding.kind)];
        if (count < AnnotatedErrors) {
            ++count;
            text += annotationCommand(finding);
            continue;
        }
        plain.append(&finding);
        brokenRest += finding.kind == CiFinding::Kind::Broken ? 1 : 0;
    }
    if (!plain.isEmpty()) {
        text += QStringLiteral("::stop-commands::") + stopToken + u'\n';
        for (const CiFinding *finding : std::as_const(plain))
            text += escapedData(finding->where() + QStringLiteral(": ") + finding->message) + u'\n';
        text += QStringLiteral("::") + stopToken + QStringLiteral("::\n");
        if (brokenRest > 0)
            text += QStringLiteral("::notice title=korvel-check::%1 more broken %2 listed above without an "
                                   "annotation: GitHub shows %3 errors of a step\n")
                        .arg(brokenRest)
                        .arg(brokenRest == 1 ? QStringLiteral("link is") : QStringLiteral("links are"))
                        .arg(AnnotatedErrors);
    }
    // The notices above list the permanent redirects.
    return text.toUtf8() + textSummary(summary, TextStyle(), std::nullopt, {.redirects = RedirectPolicy::Warn});
}

QByteArray githubDocument(const QList<CheckResult> &broken, const RunSummary &summary, const QString &)
{
    // Random, so that no page's text can end the fence early.
    const quint64 parts[2] = {QRandomGenerator::system()->generate64(), QRandomGenerator::system()->generate64()};
    const QString token = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(parts), sizeof parts).toHex());
    return githubReport(broken, summary, FolderPaths::repositoryRoot(), token);
}
