#include "checkers/webchecker.h"

#include "checkers/githubapi.h"
#include "checkers/skiprules.h"
#include "crawl/sitecrawl.h"
#include "html/htmllinks.h"
#include "inputs/targettable.h"
#include "results/failurehistory.h"
#include "results/resultcache.h"
#include "results/verdicts.h"
#include "schedule/checkscheduler.h"
#include "schedule/transientfailure.h"
#include "url/urlnormal.h"

#include <QDateTime>
#include <QSet>

WebChecker::WebChecker(const Settings &settings, CheckScheduler &scheduler, const TargetTable &targets,
                       const QList<RunEntry> &entries, SkipRules &skips, ResultCache *cache)
    : m_settings(settings)
    , m_scheduler(scheduler)
    , m_targets(targets)
    , m_entries(entries)
    , m_skips(skips)
    , m_cache(cache)
{
}

int WebChecker::addJob(const LinkTarget &target, qsizetype bodyLimit, bool htmlOnly)
{
    const QUrl url = TargetTable::urlOf(target);
    return own(target.key(), url, m_scheduler.add(url, bodyLimit, htmlOnly));
}

int WebChecker::own(const QString &key, const QUrl &url, int job)
{
    m_jobByKey.insert(key, job);
    if (m_cache)
        m_cacheKeyOfJob.insert(job, normaliseUrl(url));
    return job;
}

std::optional<GitHubLink> WebChecker::gitHubLinkOf(const LinkTarget &target) const
{
    if (!m_settings.gitHubApi || target.kind != LinkTarget::Kind::Http)
        return std::nullopt;
    return GitHubLink::of(TargetTable::urlOf(target));
}

int WebChecker::addCheck(const LinkTarget &target, bool forAnchors)
{
    int job = -1;
    if (const std::optional<GitHubLink> link = gitHubLinkOf(target)) {
        // The API's answer is the link's check (the link's URL its key in
        // the cache); a file's contents come as they are, never as HTML.
        GitHubJob asking{*link, target.key(), 0, forAnchors ? PageBodyLimit : 0, {}};
        const QUrl api = link->apiUrl(0);
        asking.asked = QString::fromLatin1(api.toEncoded(QUrl::RemoveUserInfo));
        job = own(target.key(), TargetTable::urlOf(target), m_scheduler.add(api, asking.bodyLimit, false));
        m_gitHubJobs.insert(job, std::move(asking));
    } else {
        job = addJob(target, forAnchors ? PageBodyLimit : 0, forAnchors);
    }
    if (forAnchors)
        m_anchorJobs.insert(job, target.key());
    return job;
}

bool WebChecker::askGitHubAgain(int job)
{
    const auto found = m_gitHubJobs.constFind(job);
    if (found == m_gitHubJobs.cend())
        return false;
    const CheckOutcome &outcome = m_scheduler.result(job).outcome;
    GitHubJob next = *found;
    ++next.attempt;
    if (!outcome.answered || outcome.status != 404 || !outcome.error.isEmpty() || next.attempt >= next.link.attempts())
        return false;
    const QUrl api = next.link.apiUrl(next.attempt);
    next.asked = QString::fromLatin1(api.toEncoded(QUrl::RemoveUserInfo));
    const int again = m_scheduler.add(api, next.bodyLimit, false);
    m_jobByKey.insert(next.key, again);
    if (m_cacheKeyOfJob.contains(job))
        m_cacheKeyOfJob.insert(again, m_cacheKeyOfJob.take(job));
    if (m_anchorJobs.contains(job))
        m_anchorJobs.insert(again, m_anchorJobs.take(job));
    // The run still hears of the first job as one started early.
    if (m_earlyJobs.contains(job))
        m_earlyJobs.insert(again);
    if (m_prepared && job < m_firstEntryOfJob.size() && m_firstEntryOfJob.at(job) >= 0) {
        QList<int> waiting{m_firstEntryOfJob.at(job)};
        waiting.append(m_moreEntriesOfJob.take(job));
        m_firstEntryOfJob[job] = -1;
        for (const int entry : std::as_const(waiting)) {
            m_jobOfEntry[std::size_t(entry)] = again;
            awaitJob(entry, again);
        }
    }
    m_gitHubJobs.erase(found);
    m_gitHubJobs.insert(again, std::move(next));
    m_scheduler.releaseResult(job);
    return true;
}

void WebChecker::checkEarly(const LinkTarget &target)
{
    // Not where fragments are checked: a later link with a #name would
    // need the page itself.
    if (!m_settings.checkFragments && !m_jobByKey.contains(target.key()) && m_skips.reasonOf(target).isEmpty()
        && !m_reused.contains(target.key()) && !reuseCached(target))
        m_earlyJobs.insert(addCheck(target, false));
}

int WebChecker::jobOf(const QString &key) const
{
    const int own = m_jobByKey.value(key, -1);
    if (own >= 0 || !m_crawlJobsKnown)
        return own;
    return m_crawl->jobs().value(key, -1);
}

DoneCheck WebChecker::checkOf(int job, const QString &address) const
{
    if (m_crawlChecks.has(job))
        return m_crawlChecks.at(job, address);
    if (m_ownChecks.has(job))
        return m_ownChecks.at(job, address);
    return DoneCheck::of(m_scheduler.result(job));
}

bool WebChecker::reuseCached(const LinkTarget &target)
{
    if (!m_cache)
        return false;
    const QUrl url = TargetTable::urlOf(target);
    const std::optional<CacheEntry> cached = m_cache->reusable(normaliseUrl(url), m_scheduler.hostPolicy().acceptFor(url));
    if (!cached)
        return false;
    m_reused.insert(target.key(), *cached);
    return true;
}

void WebChecker::recordInCache(int job)
{
    if (!m_cache || !m_cacheKeyOfJob.contains(job))
        return; // not a check of its own: a robots.txt, or a page the crawl read
    const CheckScheduler::Result &done = m_scheduler.result(job);
    if (done.outcome.refused)
        return; // not checked: a redirect led where --exclude keeps the run away
    const DoneCheck check = DoneCheck::of(done);
    // A result warned of (a permanent redirect) is not kept as fine, so that
    // it is asked again next time and the warning is not lost behind a
    // cached verdict.
    const CheckResult judged = resultOfCheck(check, m_scheduler.hostPolicy().judgeOf(check.finalUrl));
    const bool answeredFine = judged.verdict == CheckResult::Verdict::Ok;
    ResultCache::Checked checked;
    checked.fine = answeredFine && judged.warnings.isEmpty();
    checked.transient = !answeredFine && isTransientFailure(done.outcome);
    checked.status = done.outcome.answered ? done.outcome.status : 0;
    const CacheEntry entry = m_cache->record(m_cacheKeyOfJob.take(job), checked, QDateTime::currentDateTimeUtc());
    if (!answeredFine)
        m_failuresOfJob.insert(job, entry);
}

void WebChecker::keepCrawlCheck(int job)
{
    // The crawl has read what it needs; what the report needs is kept
    // small until the crawl ends.
    m_crawlChecks.keep(job, m_scheduler.result(job));
    m_scheduler.releaseResult(job);
}

QList<int> WebChecker::jobChecked(int job)
{
    if (askGitHubAgain(job))
        return {};
    recordInCache(job);
    readAnchorPage(job);
    if (!m_prepared || job >= m_firstEntryOfJob.size() || m_firstEntryOfJob.at(job) < 0)
        return {};
    // Kept small for its entries, whose results are made when reported.
    m_ownChecks.keep(job, m_scheduler.result(job));
    m_scheduler.releaseResult(job);
    QList<int> settled{m_firstEntryOfJob.at(job)};
    settled.append(m_moreEntriesOfJob.take(job));
    return settled;
}

bool WebChecker::needsAnchors(const LinkTarget &target) const
{
    if (!m_settings.checkFragments || target.fragment.isEmpty() || m_pageAnchors.hasPage(target.key()))
        return false;
    // GitHub makes the places of a repository's pages with script: only a
    // file read through the API has them to judge by.
    if (target.kind == LinkTarget::Kind::Http) {
        if (const std::optional<GitHubLink> link = GitHubLink::of(TargetTable::urlOf(target)))
            return m_settings.gitHubApi && link->shownAs().has_value();
    }
    return true;
}

bool WebChecker::knownFine(const LinkTarget &target) const
{
    if (target.kind != LinkTarget::Kind::Http || (m_settings.checkFragments && !target.fragment.isEmpty()))
        return false;
    const int job = jobOf(target.key());
    if (job < 0 || !m_scheduler.isDone(job))
        return false;
    if (m_crawlChecks.has(job))
        return m_crawlChecks.answeredFine(job);
    const CheckOutcome &outcome = m_scheduler.result(job).outcome;
    return AcceptCodes::successful().isFine(outcome.answered, !outcome.error.isEmpty(), outcome.status);
}

void WebChecker::readAnchorPage(int job)
{
    const auto found = m_anchorJobs.constFind(job);
    if (found == m_anchorJobs.cend())
        return;
    const CheckOutcome &outcome = m_scheduler.result(job).outcome;
    const QByteArray &body = outcome.body;
    const bool fine = AcceptCodes::successful().isFine(outcome.answered, !outcome.error.isEmpty(), outcome.status);
    if (const auto gitHub = m_gitHubJobs.constFind(job); fine && gitHub != m_gitHubJobs.cend()) {
        // A file cut at the limit may have more lines and headings than were read.
        const std::optional<GitHubLink::Places> places =
            body.size() < PageBodyLimit ? gitHub->link.placesIn(body, outcome.contentType) : std::nullopt;
        if (places)
            m_pageAnchors.addDocument(*found, places->names, places->target);
    } else if (fine && gitHub == m_gitHubJobs.cend() && isHtmlPage(outcome)) {
        const DocumentLinks links = readHtmlLinks(std::string_view(body.constData(), std::size_t(body.size())));
        m_pageAnchors.addPage(*found, links.anchors);
    }
    m_scheduler.releaseBody(job);
    m_anchorJobs.erase(found);
}

void WebChecker::awaitJob(int entry, int job)
{
    if (m_scheduler.isDone(job))
        return; // settled as soon as the run asks
    if (job >= m_firstEntryOfJob.size())
        m_firstEntryOfJob.resize(std::max<qsizetype>(m_scheduler.jobCount(), 2 * m_firstEntryOfJob.size()), -1);
    if (m_firstEntryOfJob.at(job) < 0)
        m_firstEntryOfJob[job] = entry;
    else
        m_moreEntriesOfJob[job].append(entry);
}

bool WebChecker::settlesLocally() const
{
    return m_settings.offline;
}

void WebChecker::prepare(const std::vector<int> &entries)
{
    m_prepared = true;
    m_jobOfEntry.assign(std::size_t(m_entries.size()), -1);
    if (m_settings.offline)
        return; // each skipped, where it is
    // Each web URL's check: one made already (a page the crawl read, a check
    // started while it went on), else a new one. What is found here depends
    // on the URL's key alone: a URL's other fragments, which share its
    // address, take it from the first.
    constexpr int Unknown = -2;
    constexpr int NoCheck = -3; // skipped, or taken from the cache
    std::vector<int> jobOfAddress(std::size_t(m_targets.addressCount()), Unknown);
    std::vector<int> unchecked; // entries with no check yet, in order
    for (const int entry : entries) {
        const int targetNumber = m_entries.at(entry).target;
        const LinkTarget &target = m_targets.at(targetNumber);
        const int address = m_targets.addressOf(targetNumber);
        int *const known = address >= 0 ? &jobOfAddress[std::size_t(address)] : nullptr;
        int job = known ? *known : Unknown;
        if (job == Unknown) {
            job = !m_skips.reasonOf(target).isEmpty() || m_reused.contains(target.key()) ? NoCheck : jobOf(target.key());
            if (known)
                *known = job;
        }
        if (job == NoCheck)
            continue;
        m_jobOfEntry[std::size_t(entry)] = job;
        if (job >= 0)
            awaitJob(entry, job);
        else
            unchecked.push_back(entry);
    }
    // A URL linked with a fragment somewhere is fetched for its names.
    QSet<QString> anchorKeys;
    for (const int entry : unchecked) {
        const LinkTarget &target = m_targets.at(m_entries.at(entry).target);
        if (needsAnchors(target))
            anchorKeys.insert(target.key());
    }
    for (const int entry : unchecked) {
        const LinkTarget &target = m_targets.at(m_entries.at(entry).target);
        int job = jobOf(target.key()); // another entry's, of the same URL
        if (job < 0) {
            // A page fetched for its fragment names is never taken from the cache.
            const bool forAnchors = anchorKeys.contains(target.key());
            if (!forAnchors && (m_reused.contains(target.key()) || reuseCached(target)))
                continue;
            job = addCheck(target, forAnchors);
        }
        m_jobOfEntry[std::size_t(entry)] = job;
        awaitJob(entry, job);
    }
}

bool WebChecker::isDone(int entry) const
{
    const int job = m_jobOfEntry[std::size_t(entry)];
    return job < 0 || m_scheduler.isDone(job);
}

CheckResult WebChecker::resultOf(int entry) const
{
    const LinkTarget &target = m_targets.at(m_entries.at(entry).target);
    const int job = m_jobOfEntry[std::size_t(entry)];
    CheckResult result;
    if (m_settings.offline) {
        result.verdict = CheckResult::Verdict::Skipped;
        result.detail = QStringLiteral("offline: not a local file");
    } else if (const QString reason = job >= 0 ? QString() // given a check: not skipped
                                               : m_skips.knownReason(target.key());
               !reason.isEmpty()) {
        result.verdict = CheckResult::Verdict::Skipped;
        result.detail = reason;
    } else if (const auto cached = m_reused.constFind(target.key()); cached != m_reused.cend()) {
        result = resultOfCache(*cached);
        result.finalUrl = target.text;
    } else {
        const int checked = job >= 0 ? job : jobOf(target.key());
        const DoneCheck check = checkOf(checked, target.text);
        // The accepted and blocked codes are those of the host that gave the final answer.
        result = resultOfCheck(check, m_scheduler.hostPolicy().judgeOf(check.finalUrl));
        explainGitHub(checked, target, result);
        checkFragment(target, result);
        if (const auto failures = m_failuresOfJob.constFind(checked); failures != m_failuresOfJob.cend())
            judgeByHistory(result, *failures, m_settings.failAfter);
    }
    return result;
}

void WebChecker::explainGitHub(int job, const LinkTarget &target, CheckResult &result) const
{
    const auto gitHub = m_gitHubJobs.constFind(job);
    if (gitHub != m_gitHubJobs.cend()) {
        // The API answered for the link itself: no redirect to show, and
        // none of the API's own to mend the link by.
        if (result.finalUrl == gitHub->asked)
            result.finalUrl = target.text;
        result.mend = {};
        if (result.verdict == CheckResult::Verdict::Broken && result.status == 401 && result.detail.isEmpty())
            result.detail = GitHubApi::refusedHint();
        return;
    }
    // GitHub answers a private repository's pages as it does a missing one's.
    if (!m_settings.gitHubApi && result.verdict == CheckResult::Verdict::Broken && result.status == 404
        && GitHubLink::isGitHubPage(QUrl(result.finalUrl)))
        result.detail = result.detail.isEmpty() ? GitHubApi::tokenHint()
                                                : result.detail + QStringLiteral("; ") + GitHubApi::tokenHint();
}

void WebChecker::checkFragment(const LinkTarget &target, CheckResult &result) const
{
    if (!m_settings.checkFragments || target.fragment.isEmpty() || result.verdict != CheckResult::Verdict::Ok)
        return;
    // A page that is not HTML (or was not read) has nothing to judge by.
    if (m_pageAnchors.find(target.key(), target.fragment) != PageAnchors::Match::Missing)
        return;
    result.verdict = CheckResult::Verdict::Broken;
    result.detail = fragmentNotFound(target.fragment);
}
