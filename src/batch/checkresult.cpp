#include "checkresult.h"

QString LinkSource::text() const
{
    if (line <= 0)
        return name;
    if (column <= 0)
        return QStringLiteral("%1:%2").arg(name).arg(line);
    return QStringLiteral("%1:%2:%3").arg(name).arg(line).arg(column);
}

QString verdictName(CheckResult::Verdict verdict)
{
    switch (verdict) {
    case CheckResult::Verdict::Ok: return QStringLiteral("ok");
    case CheckResult::Verdict::Broken: return QStringLiteral("broken");
    case CheckResult::Verdict::Skipped: return QStringLiteral("skipped");
    }
    return QString();
}

void RunSummary::count(const CheckResult &result)
{
    ++total;
    switch (result.verdict) {
    case CheckResult::Verdict::Ok: ++ok; break;
    case CheckResult::Verdict::Broken: ++broken; break;
    case CheckResult::Verdict::Skipped: ++skipped; break;
    }
}
