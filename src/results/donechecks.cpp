#include "results/donechecks.h"

#include "check/responsecategory.h"
#include "core/acceptcodes.h"

#include <algorithm>
#include <limits>

DoneCheck DoneCheck::of(const CheckScheduler::Result &result)
{
    const CheckOutcome &outcome = result.outcome;
    DoneCheck check;
    check.answered = outcome.answered;
    check.status = outcome.status;
    check.category = outcome.answered ? responseCategory(outcome.code) : ResponseCategory::Other;
    check.retries = result.retries;
    check.timeMs = result.timeMs;
    check.finalUrl = QString::fromLatin1(outcome.finalUrl.toEncoded(QUrl::RemoveUserInfo));
    check.error = outcome.error;
    check.refused = outcome.refused;
    check.permanentRedirect = outcome.permanentRedirect;
    check.botChallenge = outcome.botChallenge;
    return check;
}

void DoneChecks::keep(int job, const CheckScheduler::Result &result)
{
    if (job < 0)
        return;
    if (std::size_t(job) >= m_records.size())
        m_records.resize(std::max(std::size_t(job) + 1, m_records.size() * 3 / 2));
    const CheckOutcome &outcome = result.outcome;
    const QByteArray url = outcome.finalUrl.toEncoded(QUrl::RemoveUserInfo);
    Record &record = m_records[std::size_t(job)];
    record.urlAt = m_urls.size();
    record.urlSize = qint32(url.size());
    m_urls.append(url);
    // A check's time is far below the 24 days that fit; its retries below
    // what --retries allows.
    record.timeMs = qint32(std::clamp<qint64>(result.timeMs, 0, std::numeric_limits<qint32>::max()));
    record.status = outcome.status;
    record.retries = quint16(std::clamp(result.retries, 0, int(std::numeric_limits<quint16>::max())));
    record.category = quint8(outcome.answered ? responseCategory(outcome.code) : ResponseCategory::Other);
    record.answered = outcome.answered;
    record.refused = outcome.refused;
    record.permanentRedirect = outcome.permanentRedirect;
    record.botChallenge = outcome.botChallenge;
    record.kept = true;
    if (!outcome.error.isEmpty())
        m_errors.insert(job, outcome.error);
    else
        m_errors.remove(job);
}

DoneCheck DoneChecks::at(int job, const QString &address) const
{
    const Record &record = m_records.at(std::size_t(job));
    DoneCheck check;
    check.answered = record.answered;
    check.status = record.status;
    check.category = record.category;
    check.retries = record.retries;
    check.timeMs = record.timeMs;
    const QLatin1StringView finalUrl(m_urls.constData() + record.urlAt, record.urlSize);
    if (!address.isEmpty() && finalUrl == address)
        check.finalUrl = address;
    else
        check.finalUrl = QString::fromLatin1(finalUrl);
    check.error = m_errors.value(job);
    check.refused = record.refused;
    check.permanentRedirect = record.permanentRedirect;
    check.botChallenge = record.botChallenge;
    return check;
}

bool DoneChecks::answeredFine(int job) const
{
    const Record &record = m_records.at(std::size_t(job));
    return AcceptCodes::successful().isFine(record.answered, m_errors.contains(job), record.status);
}
