#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// --include and --exclude: a URL is skipped when an exclude pattern matches
// it, unless an include pattern matches it too. Patterns are Perl-compatible,
// unanchored, and meet the whole normalised URL.
class UrlFilter
{
public:
    // Compiles the patterns; on a bad one returns nothing and sets *error to
    // a message naming the option, the pattern and what is wrong with it.
    static std::optional<UrlFilter> fromPatterns(const QStringList &includes,
                                                 const QStringList &excludes, QString *error);

    // Whether the crawl skips `normalisedUrl`.
    bool skips(const QString &normalisedUrl) const;
    // Why a URL is skipped ("excluded by --exclude"), as reports say it;
    // empty when it is not.
    QString skipReason(const QString &normalisedUrl) const;

private:
    static bool anyMatches(const QList<QRegularExpression> &patterns, const QString &url);

    QList<QRegularExpression> m_includes;
    QList<QRegularExpression> m_excludes;
};
