#include "results/shardfilter.h"

QString shardHost(const LinkTarget &target)
{
    if (target.kind != LinkTarget::Kind::Http)
        return QString();
    return target.url.host(QUrl::FullyEncoded).toLower();
}

bool inShard(const LinkTarget &target, const std::optional<Shard> &shard)
{
    return !shard || hostInShard(shardHost(target), *shard);
}
