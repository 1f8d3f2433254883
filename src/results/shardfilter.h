#pragma once

#include "core/linktarget.h"
#include "results/shard.h"

#include <QString>

#include <optional>

// The host name a URL is shared out by under --shard: the URL's host in lower
// case, an international name in its ACE form (as in the normalised URL).
// A target with no host (a local file, a skipped scheme, text that is no
// URL) has the empty name, so it too falls in exactly one shard.
QString shardHost(const LinkTarget &target);

// Whether this run checks and reports the target: always without a shard.
bool inShard(const LinkTarget &target, const std::optional<Shard> &shard);
