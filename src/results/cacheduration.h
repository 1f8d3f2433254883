#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// How old a cached verdict may be and still be used: 1 day unless told.
constexpr qint64 defaultCacheAgeSeconds = 24 * 60 * 60;

// Reads a --max-cache-age duration: a whole number with one unit, s, m, h or
// d ("90s", "10m", "2h", "1d"), in seconds. On bad text returns nothing and
// sets *error to a message for the command line.
std::optional<qint64> parseCacheDuration(QStringView text, QString *error);
