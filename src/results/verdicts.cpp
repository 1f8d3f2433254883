#include "results/verdicts.h"

#include "core/brokenreason.h"
#include "check/responsecategory.h"
#include "fragment/fragmentmatch.h"

#include <QUrl>

#include <array>
#include <string>

QString blockedWhy(const DoneCheck &check, const QList<int> &hostBlocked)
{
    if (!check.answered || !check.error.isEmpty())
        return QString();
    const int status = check.status;
    // The words of the Cloudflare case start as brokenReason() knows them.
    if (status == 403 && check.botChallenge)
        return QStringLiteral("Cloudflare challenge: a 403 with cf-mitigated: challenge");
    if (status == 999)
        return QStringLiteral("999: the site refuses robots");
    if (status == 429)
        return check.retries > 0 ? QStringLiteral("still 429 after %1 retries").arg(check.retries)
                                 : QStringLiteral("429: too many requests");
    if (hostBlocked.contains(status))
        return QStringLiteral("%1: blocked, as the host's table says").arg(status);
    return QString();
}

namespace {

// Where a link may point instead: the address every redirect said it moved
// to for good, unless that is a site's home (or a login page at its root),
// where a site sends what it no longer has.
bool isLastingAddress(const DoneCheck &check)
{
    if (!check.permanentRedirect || !check.answered || !check.error.isEmpty())
        return false;
    const QString path = QUrl(check.finalUrl).path();
    return !path.isEmpty() && path != u"/";
}

} // namespace

CheckResult resultOfCheck(const DoneCheck &check, const HostSettings &judge)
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
    // Only where the redirects ended in an answer: the final address of a
    // loop or of a failed request is no fix for the link.
    if (check.permanentRedirect && check.answered && check.error.isEmpty())
        result.warnings.add(ResultWarnings::Kind::PermanentRedirect);
    result.category = categoryText(check.category);
    if (!check.answered)
        return result;
    result.status = check.status;
    if (judge.accept.isFine(check.answered, !check.error.isEmpty(), check.status)) {
        result.verdict = CheckResult::Verdict::Ok;
        if (isLastingAddress(check))
            result.mend = {LinkMend::Kind::Address, check.finalUrl};
    } else if (QString why = blockedWhy(check, judge.blocked); !why.isEmpty()) {
        result.verdict = CheckResult::Verdict::Blocked;
        result.detail = std::move(why);
    } else if (check.status == 0 && result.detail.isEmpty())
        result.detail = QStringLiteral("the answer has no status line");
    else if (check.retries > 0 && result.detail.isEmpty())
        result.detail = QStringLiteral("still %1 after %2 retries").arg(check.status).arg(check.retries);
    return result;
}

void applyRedirectPolicy(CheckResult &result, RedirectPolicy policy)
{
    if (policy != RedirectPolicy::Fail || result.verdict != CheckResult::Verdict::Ok
        || !result.warnings.has(ResultWarnings::Kind::PermanentRedirect))
        return;
    result.verdict = CheckResult::Verdict::Broken;
    result.detail = permanentRedirectDetail(result);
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
