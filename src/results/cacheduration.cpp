#include "results/cacheduration.h"

std::optional<qint64> parseCacheDuration(QStringView text, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<qint64> {
        if (error)
            *error = QStringLiteral("--max-cache-age %1: %2").arg(text.toString(), why);
        return std::nullopt;
    };
    const QString usage = QStringLiteral("expected a number and a unit (s, m, h or d), such as 90s, "
                                         "10m, 2h or 1d");
    if (text.size() < 2 || text.size() > 12)
        return fail(usage);
    qint64 unit = 0;
    switch (text.back().unicode()) {
    case u's': unit = 1; break;
    case u'm': unit = 60; break;
    case u'h': unit = 60 * 60; break;
    case u'd': unit = 24 * 60 * 60; break;
    default: return fail(usage);
    }
    qint64 count = 0;
    for (QChar c : text.chopped(1)) {
        if (c < u'0' || c > u'9')
            return fail(usage);
        count = count * 10 + (c.unicode() - u'0');
    }
    // Eleven digits at most, times a day, stays far inside 64 bits.
    return count * unit;
}
