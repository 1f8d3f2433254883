#include "report/markdownreport.h"

#include "report/resultlocation.h"

namespace {

QString statusText(const CheckResult &result)
{
    if (result.status <= 0)
        return QStringLiteral("-");
    return QStringLiteral("%1 %2").arg(result.status).arg(result.category);
}

} // namespace

QString markdownEscaped(const QString &text)
{
    // Every character that starts or ends inline markup, a table cell or an
    // HTML tag or entity. ":", "/" and "." stay, so that a URL still reads as
    // one and GitHub still links it.
    static const QString Marks = QStringLiteral("\\`*_{}[]<>()#+-!|~&\"'=");
    QString escaped;
    escaped.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f) {
            escaped += u' ';
        } else if (Marks.contains(c)) {
            escaped += u'\\';
            escaped += c;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QByteArray markdownReport(const QList<CheckResult> &results, const RunSummary &summary)
{
    QString text = QStringLiteral("**korvel-check**: %1 URLs, %2 ok, %3 broken, %4 skipped in %5 s\n")
                       .arg(summary.total)
                       .arg(summary.ok)
                       .arg(summary.broken)
                       .arg(summary.skipped)
                       .arg(summary.seconds, 0, 'f', 2);
    if (summary.interrupted)
        text += QStringLiteral("\n**Interrupted**: only the URLs checked before the run was stopped are listed.\n");
    QList<CheckResult> broken;
    for (const CheckResult &result : results) {
        if (result.verdict == CheckResult::Verdict::Broken)
            broken.append(result);
    }
    if (broken.isEmpty())
        text += QStringLiteral("\nNo broken links.\n");
    for (const SourceGroup &group : groupBySource(broken)) {
        text += QStringLiteral("\n### ") + markdownEscaped(group.name) + QStringLiteral("\n\n");
        text += QStringLiteral("| Line | URL | Status | Detail |\n|---:|---|---|---|\n");
        for (const LocatedResult &item : group.items) {
            text += QStringLiteral("| %1 | %2 | %3 | %4 |\n")
                        .arg(item.location.lineAndColumn(), markdownEscaped(item.result->url),
                             markdownEscaped(statusText(*item.result)), markdownEscaped(item.result->detail));
        }
    }
    return text.toUtf8();
}

QByteArray markdownDocument(const QList<CheckResult> &results, const RunSummary &summary, const QString &)
{
    return markdownReport(results, summary);
}
