#include "results/verdicts.h"

#include "check/responsecategory.h"
#include "fragment/fragmentmatch.h"

#include <QUrl>

#include <array>
#include <string>

CheckResult resultOfCheck(const DoneCheck &check, const AcceptCodes &accept)
{
    CheckResult result;
    result.finalUrl = check.finalUrl;
    result.timeMs = check.timeMs;
    result.detail = check.error;
    if (check.refused) {
        // Not checked: a skipped link has no category, whatever the hop said.
        result.verdict = CheckResult::Verdict::Skipped;
        result.status = check.status;
        return result;
    }
    result.category = categoryText(check.category);
    if (!check.answered)
        return result;
    result.status = check.status;
    if (accept.isFine(check.answered, !check.error.isEmpty(), check.status))
        result.verdict = CheckResult::Verdict::Ok;
    else if (check.status == 0 && result.detail.isEmpty())
        result.detail = QStringLiteral("the answer has no status line");
    else if (check.retries > 0 && result.detail.isEmpty())
        result.detail = QStringLiteral("still %1 after %2 retries").arg(check.status).arg(check.retries);
    return result;
}

CheckResult resultOfCache(const CacheEntry &entry)
{
    CheckResult result;
    result.verdict = CheckResult::Verdict::Ok;
    result.status = entry.status;
    result.category = categoryDescription(responseCategory(QByteArray::number(entry.status)));
    result.detail = QStringLiteral("cached");
    return result;
}

QString categoryText(int category)
{
    constexpr int Categories = ResponseCategory::Other + 1;
    static const std::array<std::u16string, Categories> texts = [] {
        std::array<std::u16string, Categories> made;
        for (int i = 0; i < Categories; ++i)
            made[std::size_t(i)] = categoryDescription(i).toStdU16String();
        return made;
    }();
    if (category < 0 || category >= Categories)
        return categoryDescription(category);
    const std::u16string &text = texts[std::size_t(category)];
    return QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

QString fragmentNotFound(const QString &fragment)
{
    const QByteArray written = fragment.toUtf8();
    const std::string_view name = fragmentName(std::string_view(written.constData(), std::size_t(written.size())));
    return QStringLiteral("fragment #%1 not found")
        .arg(QUrl::fromPercentEncoding(QByteArray(name.data(), qsizetype(name.size()))));
}
