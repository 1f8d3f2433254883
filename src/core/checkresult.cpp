#include "core/checkresult.h"

#include "core/brokenreason.h"

#include <QUrl>

#include <charconv>

void appendPlace(QString &out, int line, int column)
{
    // Digits written in place: no number string per link.
    char16_t digits[24];
    qsizetype size = 0;
    const auto put = [&](int value) {
        digits[size++] = u':';
        char ascii[12];
        const auto [end, error] = std::to_chars(ascii, ascii + sizeof ascii, value);
        Q_UNUSED(error);
        for (const char *c = ascii; c != end; ++c)
            digits[size++] = char16_t(*c);
    };
    if (line > 0) {
        put(line);
        if (column > 0)
            put(column);
    }
    out.append(QStringView(digits, size));
}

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

QString LinkMend::suggestion() const
{
    switch (kind) {
    case Kind::Fragment: return QStringLiteral("did you mean `#%1`?").arg(text);
    case Kind::FileName: return QStringLiteral("did you mean `%1`?").arg(text);
    case Kind::None:
    case Kind::Address: break;
    }
    return QString();
}

namespace {
constexpr QStringView SuggestionStart = u"; did you mean `";
}

QString LinkMend::suggestedIn(const QString &detail) const
{
    const QString suggested = suggestion();
    return suggested.isEmpty() ? detail : detail + QStringLiteral("; ") + suggested;
}

QStringView LinkMend::withoutSuggestion(QStringView detail)
{
    const qsizetype at = detail.lastIndexOf(SuggestionStart);
    return at < 0 || !detail.endsWith(u"`?") ? detail : detail.first(at);
}

QString verdictName(CheckResult::Verdict verdict)
{
    switch (verdict) {
    case CheckResult::Verdict::Ok: return QStringLiteral("ok");
    case CheckResult::Verdict::Broken: return QStringLiteral("broken");
    case CheckResult::Verdict::Skipped: return QStringLiteral("skipped");
    case CheckResult::Verdict::Blocked: return QStringLiteral("blocked");
    }
    return QString();
}

namespace {

void countReason(QHash<QString, RunSummary::Reason> &reasons, const CheckResult &result)
{
    RunSummary::Reason &reason = reasons[brokenReason(result)];
    ++reason.count;
    if (const QString host = QUrl(result.url).host(); !host.isEmpty())
        reason.hosts.insert(host);
}

} // namespace

void RunSummary::count(const CheckResult &result)
{
    ++total;
    if (result.warnings.has(ResultWarnings::Kind::PermanentRedirect))
        ++permanentRedirects;
    switch (result.verdict) {
    case CheckResult::Verdict::Ok: ++ok; break;
    case CheckResult::Verdict::Skipped: ++skipped; break;
    case CheckResult::Verdict::Broken:
        ++broken;
        countReason(reasons, result);
        break;
    case CheckResult::Verdict::Blocked:
        ++blocked;
        countReason(blockedReasons, result);
        break;
    }
}
