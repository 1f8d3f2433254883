#include "checkresult.h"

#include "fragmentmatch.h"
#include "resultlocation.h"

#include <QUrl>

QString LinkSource::text() const
{
    if (line <= 0)
        return name; // shared, not copied
    QString shown;
    shown.reserve(name.size() + 24);
    shown += name;
    appendPlace(shown, line, column);
    return shown;
}

QString fragmentNotFound(const QString &fragment)
{
    const QByteArray written = fragment.toUtf8();
    const std::string_view name = fragmentName(std::string_view(written.constData(), std::size_t(written.size())));
    return QStringLiteral("fragment #%1 not found")
        .arg(QUrl::fromPercentEncoding(QByteArray(name.data(), qsizetype(name.size()))));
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
