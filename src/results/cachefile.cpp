#include "results/cachefile.h"

#include <optional>

namespace {

// The first line names the file's kind and layout version; every other line
// is "verdict TAB status TAB seconds-since-1970 TAB url".
constexpr QByteArrayView magicLine = "korvel-check cache 1";
constexpr qsizetype maxUrlBytes = 16 * 1024;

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

QString readLine(QByteArrayView line, CacheEntry *entry)
{
    const QList<QByteArrayView> fields = [&] {
        QList<QByteArrayView> parts;
        qsizetype start = 0;
        for (int i = 0; i < 3; ++i) {
            const qsizetype tab = line.indexOf('\t', start);
            if (tab < 0)
                break;
            parts.append(line.sliced(start, tab - start));
            start = tab + 1;
        }
        parts.append(line.sliced(start));
        return parts;
    }();
    if (fields.size() != 4)
        return QStringLiteral("expected four fields separated by tabs");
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
    if (!isCleanUrl(fields[3]))
        return QStringLiteral("bad URL");
    entry->status = int(*status);
    entry->checkedAt = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
    entry->url = QString::fromUtf8(fields[3]);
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
    if (!first.startsWith("korvel-check cache ")) {
        read.error = QStringLiteral("not a korvel-check cache file");
        return read;
    }
    if (first != magicLine) {
        read.error = QStringLiteral("a korvel-check cache file of another version");
        return read;
    }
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
        const QString why = readLine(bytes.sliced(start, end - start), &entry);
        if (!why.isEmpty()) {
            read.entries.clear();
            read.error = QStringLiteral("damaged cache file, line %1: %2").arg(lineNumber).arg(why);
            return read;
        }
        read.entries.append(entry);
        start = end + 1;
    }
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
        if (seconds < 0 || seconds > 999999999999)
            continue;
        out += entry.verdict == CacheEntry::Verdict::Ok ? "ok" : "broken";
        out += '\t' + QByteArray::number(entry.status) + '\t' + QByteArray::number(seconds) + '\t';
        out += url + '\n';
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
