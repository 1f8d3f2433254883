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

    // An exclude pattern of the user's files (.korvel-ignore), already
    // known to be valid, with the reason a URL it skips is reported with
    // (".korvel-ignore line 3").
    void addExclude(const QString &pattern, const QString &reason);

    // Whether the crawl skips `normalisedUrl`.
    bool skips(const QString &normalisedUrl) const;
    // Why a URL is skipped ("excluded by --exclude", that of the first
    // exclude pattern that matches it), as reports say it; empty when it is
    // not.
    QString skipReason(const QString &normalisedUrl) const;

private:
    static bool anyMatches(const QList<QRegularExpression> &patterns, const QString &url);
    // The index of the first exclude pattern that matches; -1 for none.
    qsizetype excludedBy(const QString &url) const;

    QList<QRegularExpression> m_includes;
    QList<QRegularExpression> m_excludes;
    QStringList m_reasons; // of each exclude pattern
};
