#include "core/acceptcodes.h"

#include "core/messagetext.h"

namespace {

std::optional<int> readCode(QStringView text)
{
    const QStringView digits = text.trimmed();
    if (digits.size() != 3)
        return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 100)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<AcceptCodes> AcceptCodes::parse(QStringView text, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<AcceptCodes> {
        if (error)
            *error = QStringLiteral("--accept %1: %2").arg(escapedForMessage(text), why);
        return std::nullopt;
    };
    AcceptCodes codes;
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("expected status codes or ranges, such as 200..299,403"));
    for (QStringView item : text.split(u',')) {
        if (item.trimmed().isEmpty())
            return fail(QStringLiteral("an empty item between commas"));
        const qsizetype dots = item.indexOf(u"..");
        if (dots < 0) {
            const std::optional<int> code = readCode(item);
            if (!code)
                return fail(QStringLiteral("\"%1\" is not a status code from 100 to 999")
                                .arg(escapedForMessage(item.trimmed())));
            codes.m_ranges.append({*code, *code});
            continue;
        }
        // "200..=299" is the same range, written as Rust writes an
        // inclusive one.
        const qsizetype lastAt = item.mid(dots + 2).startsWith(u'=') ? dots + 3 : dots + 2;
        const std::optional<int> first = readCode(item.left(dots));
        const std::optional<int> last = readCode(item.mid(lastAt));
        if (!first || !last)
            return fail(QStringLiteral("\"%1\" is not a range of status codes, such as 200..299")
                            .arg(escapedForMessage(item.trimmed())));
        if (*first > *last)
            return fail(QStringLiteral("\"%1\" runs backwards").arg(escapedForMessage(item.trimmed())));
        codes.m_ranges.append({*first, *last});
    }
    return codes;
}

bool AcceptCodes::accepts(int status) const
{
    for (const Range &range : m_ranges) {
        if (status >= range.first && status <= range.last)
            return true;
    }
    return false;
}

const AcceptCodes &AcceptCodes::successful()
{
    static const AcceptCodes codes = *parse(u"200..299", nullptr);
    return codes;
}
