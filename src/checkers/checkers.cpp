#include "checkers/checkers.h"

Checkers::Checkers(const WebChecker::Settings &web, CheckScheduler &scheduler, const TargetTable &targets,
                   const QList<RunEntry> &entries, SkipRules &skips, ResultCache *cache, LocalFiles &files)
    : m_web(web, scheduler, targets, entries, skips, cache)
    , m_files(targets, entries, skips, files)
    , m_unchecked(targets, entries)
{
    m_byKind[std::size_t(LinkTarget::Kind::Http)] = &m_web;
    m_byKind[std::size_t(LinkTarget::Kind::File)] = &m_files;
    m_byKind[std::size_t(LinkTarget::Kind::Skipped)] = &m_unchecked;
    m_byKind[std::size_t(LinkTarget::Kind::Invalid)] = &m_unchecked;
    for (const LinkChecker *checker : m_byKind)
        Q_ASSERT(checker); // every kind has its checker
}
