#include "results/shard.h"

namespace {

// Reads a positive decimal number, digits only (no sign, no spaces).
std::optional<int> readCount(QStringView text)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<Shard> parseShard(QStringView text, QString *error)
{
    const qsizetype slash = text.indexOf(u'/');
    const auto fail = [&](const QString &why) -> std::optional<Shard> {
        if (error)
            *error = QStringLiteral("--shard %1: %2").arg(text.toString(), why);
        return std::nullopt;
    };
    if (slash < 0)
        return fail(QStringLiteral("expected K/N, such as 2/8"));
    const std::optional<int> index = readCount(text.left(slash));
    const std::optional<int> count = readCount(text.mid(slash + 1));
    if (!index || !count)
        return fail(QStringLiteral("K and N must be whole numbers, such as 2/8"));
    if (*count < 1)
        return fail(QStringLiteral("N must be at least 1"));
    if (*index < 1 || *index > *count)
        return fail(QStringLiteral("K must be from 1 to %1").arg(*count));
    return Shard{*index, *count};
}

quint64 fnv1a64(QByteArrayView bytes)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (char c : bytes) {
        hash ^= quint8(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool hostInShard(QStringView host, const Shard &shard)
{
    if (shard.count < 1)
        return true;
    const QByteArray name = host.toString().toLower().toUtf8();
    return fnv1a64(name) % quint64(shard.count) == quint64(shard.index - 1);
}
