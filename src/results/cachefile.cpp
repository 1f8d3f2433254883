#include "results/cachefile.h"

#include <algorithm>
#include <optional>

namespace {

// The first line names the file's kind and layout version; every other line
// is "verdict TAB status TAB seconds-since-1970 TAB failures TAB
// failing-since TAB url", failing-since "-" for a fine URL. Version 1 had
// neither failures nor failing-since.
constexpr QByteArrayView magicStart = "korvel-check cache ";
constexpr QByteArrayView magicLine = "korvel-check cache 2";
constexpr QByteArrayView magicLineV1 = "korvel-check cache 1";
constexpr qsizetype maxUrlBytes = 16 * 1024;
constexpr qint64 maxSeconds = 999999999999;

bool isCleanUrl(QByteArrayView url)
{
    if (url.isEmpty() || url.size() > maxUrlBytes)
        return false;
    for (char c : url) {
        if (uchar(c) <= 0x20 || uchar(c) == 0x7f)
            return false;
    }
    return true;
}

std::optional<qint64> readNumber(QByteArrayView text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

QString readLine(QByteArrayView line, int version, CacheEntry *entry)
{
    const int count = version == 1 ? 4 : 6;
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    for (int i = 0; i < count - 1; ++i) {
        const qsizetype tab = line.indexOf('\t', start);
        if (tab < 0)
            break;
        fields.append(line.sliced(start, tab - start));
        start = tab + 1;
    }
    fields.append(line.sliced(start));
    if (fields.size() != count)
        return version == 1 ? QStringLiteral("expected four fields separated by tabs")
                            : QStringLiteral("expected six fields separated by tabs");
    if (fields[0] == "ok")
        entry->verdict = CacheEntry::Verdict::Ok;
    else if (fields[0] == "broken")
        entry->verdict = CacheEntry::Verdict::Broken;
    else
        return QStringLiteral("unknown verdict");
    const std::optional<qint64> status = readNumber(fields[1], 3);
    if (!status)
        return QStringLiteral("bad status");
    const std::optional<qint64> seconds = readNumber(fields[2], 12);
    if (!seconds)
        return QStringLiteral("bad time");
    const QByteArrayView url = fields[count - 1];
    if (!isCleanUrl(url))
        return QStringLiteral("bad URL");
    entry->status = int(*status);
    entry->checkedAt = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
    entry->url = QString::fromUtf8(url);
    const bool broken = entry->verdict == CacheEntry::Verdict::Broken;
    if (version == 1) {
        // Failing since then at least; how often it failed is not known.
        if (broken)
            entry->failingSince = entry->checkedAt;
        return {};
    }
    const std::optional<qint64> failures = readNumber(fields[3], 4);
    if (!failures || (!broken && *failures != 0))
        return QStringLiteral("bad count of failures");
    entry->transientFailures = int(*failures);
    if (!broken)
        return fields[4] == "-" ? QString() : QStringLiteral("a fine URL failing since a time");
    const std::optional<qint64> since = readNumber(fields[4], 12);
    if (!since || *since > *seconds)
        return QStringLiteral("bad time of the first failure");
    entry->failingSince = QDateTime::fromSecsSinceEpoch(*since, Qt::UTC);
    return {};
}

} // namespace

CacheRead readCacheFile(QByteArrayView bytes)
{
    CacheRead read;
    if (bytes.size() > cacheMaxBytes) {
        read.error = QStringLiteral("the cache file is larger than %1 MiB")
                         .arg(cacheMaxBytes / (1024 * 1024));
        return read;
    }
    const qsizetype firstEnd = bytes.indexOf('\n');
    const QByteArrayView first = firstEnd < 0 ? bytes : bytes.first(firstEnd);
    if (!first.startsWith(magicStart)) {
        read.error = QStringLiteral("not a korvel-check cache file");
        return read;
    }
    if (first != magicLine && first != magicLineV1) {
        read.error = QStringLiteral("a korvel-check cache file of another version");
        return read;
    }
    const int version = first == magicLine ? 2 : 1;
    if (!bytes.endsWith('\n')) {
        read.error = QStringLiteral("the cache file ends in the middle of a line");
        return read;
    }
    qsizetype start = firstEnd + 1;
    int lineNumber = 1;
    while (start < bytes.size()) {
        ++lineNumber;
        const qsizetype end = bytes.indexOf('\n', start);
        CacheEntry entry;
        const QString why = readLine(bytes.sliced(start, end - start), version, &entry);
        if (!why.isEmpty()) {
            read.entries.clear();
            read.error = QStringLiteral("damaged cache file, line %1: %2").arg(lineNumber).arg(why);
            return read;
        }
        read.entries.append(entry);
        start = end + 1;
    }
    read.version = version;
    return read;
}

QByteArray writeCacheFile(const QList<CacheEntry> &entries)
{
    QByteArray out = magicLine.toByteArray() + '\n';
    for (const CacheEntry &entry : entries) {
        const QByteArray url = entry.url.toUtf8();
        if (!isCleanUrl(url) || !entry.checkedAt.isValid() || entry.status < 0 || entry.status > 999)
            continue;
        const qint64 seconds = entry.checkedAt.toSecsSinceEpoch();
        if (seconds < 0 || seconds > maxSeconds)
            continue;
        const bool broken = entry.verdict == CacheEntry::Verdict::Broken;
        out += broken ? "broken" : "ok";
        out += '\t' + QByteArray::number(entry.status) + '\t' + QByteArray::number(seconds) + '\t';
        if (broken) {
            const qint64 since = entry.failingSince.isValid() ? entry.failingSince.toSecsSinceEpoch() : seconds;
            out += QByteArray::number(std::clamp(entry.transientFailures, 0, cacheMaxFailures)) + '\t';
            out += QByteArray::number(std::clamp<qint64>(since, 0, seconds));
        } else {
            out += "0\t-";
        }
        out += '\t' + url + '\n';
    }
    return out;
}

bool cacheEntryReusable(const CacheEntry &entry, const QDateTime &now, qint64 maxAgeSeconds)
{
    if (entry.verdict != CacheEntry::Verdict::Ok || !entry.checkedAt.isValid())
        return false;
    const qint64 age = entry.checkedAt.secsTo(now);
    return age >= 0 && age <= maxAgeSeconds;
}

bool cacheEntryKept(const CacheEntry &entry, const QDateTime &now, qint64 maxAgeSeconds)
{
    if (!entry.checkedAt.isValid())
        return false;
    const qint64 age = entry.checkedAt.secsTo(now);
    const bool history = entry.verdict == CacheEntry::Verdict::Broken;
    return age >= 0 && age <= std::max(maxAgeSeconds, history ? cacheHistorySeconds : 0);
}
