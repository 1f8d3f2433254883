#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// One machine's share of the hosts: shard `index` (1-based) of `count`.
struct Shard
{
    int index = 1;
    int count = 1;
};

// Reads "K/N" with 1 <= K <= N; on bad text returns nothing and sets *error
// to a message for the command line.
std::optional<Shard> parseShard(QStringView text, QString *error);

// 64-bit FNV-1a of the bytes.
quint64 fnv1a64(QByteArrayView bytes);

// Whether `host` belongs to `shard`: FNV-1a 64 of the lower-case host name,
// modulo the count, equals the index minus one. Every machine agrees, and a
// host is never split between shards.
bool hostInShard(QStringView host, const Shard &shard);
