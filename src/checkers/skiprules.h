#pragma once

#include "core/linktarget.h"
#include "url/urlfilter.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class SiteCrawl;

// Why a URL the run found is left alone, neither asked for nor looked at: a
// page robots.txt keeps out (the crawl says so), or one --exclude names
// (--include taking some back). URL arguments never are. Each reason is
// worked out once per URL, on the owner's thread.
class SkipRules
{
public:
    // The --include and --exclude patterns; false, with the user's message,
    // when one is no valid regex. `listed`: the patterns of the
    // .korvel-ignore file, valid already, each with the reason a URL it
    // skips is reported with.
    struct ListedPattern
    {
        QString pattern;
        QString reason;
    };
    bool setPatterns(const QStringList &includes, const QStringList &excludes, QString *error,
                     const QList<ListedPattern> &listed = {});
    const std::optional<UrlFilter> &filter() const { return m_filter; }
    // A URL given as an argument: never skipped.
    void exempt(const QString &key) { m_exempt.insert(key); }
    void setCrawl(const SiteCrawl *crawl) { m_crawl = crawl; }

    // Why the target is skipped; empty when it is not.
    QString reasonOf(const LinkTarget &target);
    // What reasonOf() found for a key, without working it out: for making
    // results, which only read.
    QString knownReason(const QString &key) const { return m_reasons.value(key); }

private:
    std::optional<UrlFilter> m_filter;
    QSet<QString> m_exempt;
    const SiteCrawl *m_crawl = nullptr;
    QHash<QString, QString> m_reasons; // the non-empty ones
};
