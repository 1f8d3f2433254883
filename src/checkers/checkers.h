#pragma once

#include "checkers/filechecker.h"
#include "checkers/linkchecker.h"
#include "checkers/uncheckedchecker.h"
#include "checkers/webchecker.h"
#include "core/linktarget.h"

#include <array>

// The checker of each kind of link, for one run. A new kind of link is a
// LinkTarget::Kind, a checker of its own, and its line in the constructor.
class Checkers
{
public:
    Checkers(const WebChecker::Settings &web, CheckScheduler &scheduler, const TargetTable &targets,
             const QList<RunEntry> &entries, SkipRules &skips, ResultCache *cache, LocalFiles &files);

    LinkChecker &of(LinkTarget::Kind kind) { return *m_byKind[std::size_t(kind)]; }
    const LinkChecker &of(LinkTarget::Kind kind) const { return *m_byKind[std::size_t(kind)]; }
    // Every checker once, in the order of the kinds.
    std::array<LinkChecker *, 3> all() { return {&m_web, &m_files, &m_unchecked}; }

    WebChecker &web() { return m_web; }
    const WebChecker &web() const { return m_web; }
    FileChecker &files() { return m_files; }

private:
    WebChecker m_web;
    FileChecker m_files;
    UncheckedChecker m_unchecked;
    std::array<LinkChecker *, 4> m_byKind{}; // by LinkTarget::Kind
};
