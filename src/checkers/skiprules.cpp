#include "checkers/skiprules.h"

#include "crawl/sitecrawl.h"
#include "inputs/targettable.h"
#include "url/urlnormal.h"

bool SkipRules::setPatterns(const QStringList &includes, const QStringList &excludes, QString *error,
                            const QList<ListedPattern> &listed)
{
    if (includes.isEmpty() && excludes.isEmpty() && listed.isEmpty())
        return true;
    auto filter = UrlFilter::fromPatterns(includes, excludes, error);
    if (!filter)
        return false;
    for (const ListedPattern &pattern : listed)
        filter->addExclude(pattern.pattern, pattern.reason);
    m_filter = std::move(*filter);
    return true;
}

QString SkipRules::reasonOf(const LinkTarget &target)
{
    const QString key = target.key();
    const auto known = m_reasons.constFind(key);
    if (known != m_reasons.cend())
        return *known;
    QString reason;
    if (m_crawl)
        reason = m_crawl->skipReason(key);
    if (reason.isEmpty() && m_filter && !m_exempt.contains(key))
        reason = m_filter->skipReason(normaliseUrl(TargetTable::urlOf(target)));
    if (!reason.isEmpty())
        m_reasons.insert(key, reason);
    return reason;
}
