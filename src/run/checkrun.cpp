#include "run/checkrun.h"

#include "checkers/githubapi.h"
#include "core/messagetext.h"
#include "core/parallelfor.h"
#include "harvest/linebuffer.h"
#include "html/htmllinks.h"
#include "inputs/changedlinks.h"
#include "inputs/changedsince.h"
#include "inputs/documentbatch.h"
#include "inputs/ignoredlink.h"
#include "inputs/inputcollector.h"
#include "inputs/inputfilter.h"
#include "inputs/urlfile.h"
#include "inputs/urlignorefile.h"
#include "results/shardfilter.h"
#include "results/verdicts.h"
#include "schedule/checkscheduler.h"
#include "transport/cookiejar.h"
#include "url/linkresolver.h"
#include "url/urlnormal.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

UrlCheck::Methods methodsOf(RunOptions::Methods methods)
{
    switch (methods) {
    case RunOptions::Methods::Head: return UrlCheck::Methods::Head;
    case RunOptions::Methods::Get: return UrlCheck::Methods::Get;
    case RunOptions::Methods::HeadThenGet: break;
    }
    return UrlCheck::Methods::HeadThenGet;
}

} // namespace

CheckRun::CheckRun(const RunOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    // --dump lists each link as written, fragment and all.
    , m_targets(LinkKey{options.checkFragments || options.dump})
    , m_release(options.needs.completionOrder,
                {[this](int entry) { return resultOf(entry); }, [this](const CheckResult &result) { publish(result); },
                 [this](int entry) {
                     // Given out: only the writer keeps what it needs.
                     m_entries[entry].first = {};
                     m_entries[entry].more = {};
                 }})
{
}

CheckRun::~CheckRun()
{
    // The crawl's threads that read pages ask the targets' index: they end first.
    delete m_crawl;
}

bool CheckRun::prepare(QString *error)
{
    LinkResolver::Settings resolving;
    resolving.rootDir = m_options.rootDir;
    resolving.fragmentsToo = m_options.checkFragments;
    for (const QString &rule : std::as_const(m_options.remaps)) {
        QString reason;
        if (!resolving.remaps.add(rule, &reason)) {
            *error = QStringLiteral("invalid value '%1' for --remap: %2").arg(rule, reason);
            return false;
        }
    }
    m_resolver = std::make_unique<LinkResolver>(std::move(resolving));
    if (!readInputs(error))
        return false;
    if (!m_options.cacheFile.isEmpty() && !m_options.dump) {
        m_cache = std::make_unique<ResultCache>(m_options.cacheFile,
                                                m_options.maxCacheAgeSeconds.value_or(defaultCacheAgeSeconds),
                                                QDateTime::currentDateTimeUtc());
        const QString warning = m_cache->load();
        if (!warning.isEmpty())
            m_warnings.append(warning);
    }
    // The current folder's list of URLs to skip, beside --exclude.
    const UrlIgnoreFile ignoreFile = readUrlIgnoreFile(QString::fromLatin1(UrlIgnoreFileName),
                                                       QString::fromLatin1(UrlIgnoreFileName));
    if (!ignoreFile.error.isEmpty()) {
        *error = ignoreFile.error;
        return false;
    }
    QList<SkipRules::ListedPattern> listed;
    for (const UrlIgnoreFile::Pattern &pattern : ignoreFile.patterns)
        listed.append({pattern.pattern,
                       QStringLiteral("excluded by %1 line %2").arg(QLatin1StringView(UrlIgnoreFileName)).arg(pattern.line)});
    if (!m_skips.setPatterns(m_options.includes, m_options.excludes, error, listed) || !prepareScheduler(error))
        return false;
    WebChecker::Settings web;
    web.checkFragments = m_options.checkFragments;
    web.offline = m_options.offline;
    web.gitHubApi = !m_options.githubToken.isEmpty();
    web.failAfter = m_options.failAfter;
    m_checkers = std::make_unique<Checkers>(web, *m_scheduler, m_targets, m_entries, m_skips, m_cache.get(),
                                            m_localFiles);
    if (!m_scheduler->transport().prepare(error)
        || (!m_options.cookieJar.isEmpty() && !readCookieJar(m_options.cookieJar, m_scheduler->transport(), error))
        || !prepareCrawl(error))
        return false;
    connect(m_scheduler, &CheckScheduler::checked, this, &CheckRun::jobChecked);
    connect(m_scheduler, &CheckScheduler::stopped, this, &CheckRun::endGrace);
    return true;
}

bool CheckRun::readInputs(QString *error)
{
    InputFilter filter(m_options.honourGitIgnore, m_options.excludePaths);
    CollectedInputs collected = collectInputs(m_options.inputs, filter);
    if (!collected.error.isEmpty()) {
        *error = collected.error;
        return false;
    }
    std::optional<ChangedLines> changes;
    if (!m_options.changedSince.isEmpty()) {
        ChangedSince since = changedSince(m_options.changedSince, QDir::currentPath());
        if (!since.changes) {
            *error = since.error;
            return false;
        }
        changes = std::move(since.changes);
        // Not read at all: a pull request's run costs its own files.
        m_unchangedDocuments = leaveOutUnchangedDocuments(collected.inputs, *changes, m_options.checkFragments);
    }
    m_warnings += collected.warnings;
    try {
        for (const CollectedInput &input : collected.inputs) {
            LinkPlaces::Segment segment;
            LineBuffer lines;
            switch (input.kind) {
            case CollectedInput::Kind::Url:
                segment.sourceName = QStringLiteral("argument");
                segment.items.append({m_targets.add(m_resolver->remapped(targetFromArgument(input.text))), 0, 0});
                break;
            case CollectedInput::Kind::UrlLines:
                if (input.text == u"-") {
                    if (!m_standardInput.read(lines, error))
                        return false;
                    addLines(lines, QStringLiteral("stdin"), segment);
                    m_writtenLinks.addStandardInput(m_standardInput.bytes());
                } else {
                    if (!loadUrlFile(lines, input.text, error))
                        return false;
                    addLines(lines, input.text, segment);
                    m_writtenLinks.addLines(input.text, input.text);
                }
                break;
            case CollectedInput::Kind::WebPage: {
                const LinkTarget page = targetFromArgument(input.text);
                if (page.kind != LinkTarget::Kind::Http) {
                    *error = QStringLiteral("not a usable page address: %1").arg(escapedForMessage(input.text));
                    return false;
                }
                segment.items.append({m_targets.add(page), 0, 0});
                segment.sourceName = page.text; // its links'; the page itself is an argument
                segment.webPage = true;
                break;
            }
            case CollectedInput::Kind::Document:
                segment.document = input;
                segment.unreadDocument = true;
                m_writtenLinks.addDocument(input.text, input.text, input.asHtml);
                break;
            }
            m_places.segments().append(segment);
        }
    } catch (const std::exception &failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
    AnchorsRead anchorsRead;
    if (m_options.checkFragments) {
        anchorsRead = [this](const QString &path, std::vector<std::string> names, DocumentKind kind) {
            m_localFiles.addAnchors(path, std::move(names), kind);
        };
    }
    QStringList unreadable;
    if (!readDocuments(m_places, m_targets, *m_resolver, DocumentLimit, anchorsRead, m_warnings, unreadable, error))
        return false;
    if (changes)
        m_unchangedLinks = keepChangedLinks(m_places, m_targets, *changes);
    // Each is a broken result with why; a listing of links has no room
    // for why.
    if (m_options.dump)
        m_warnings += unreadable;
    return true;
}

void CheckRun::addLines(const LineBuffer &lines, const QString &sourceName, LinkPlaces::Segment &segment)
{
    segment.sourceName = sourceName;
    for (qsizetype i = 0; i < lines.lineCount(); ++i) {
        const QString text = QString::fromUtf8(lines.lineView(i)).trimmed();
        if (text.isEmpty())
            continue;
        segment.items.append({m_targets.add(m_resolver->remapped(targetFromArgument(text))), int(i + 1), 0});
    }
}

bool CheckRun::prepareScheduler(QString *error)
{
    UrlCheck::Settings settings;
    if (m_skips.filter()) {
        // A redirect hop is a URL found too: it is asked only where --exclude lets it be.
        settings.refusal = [this](const QUrl &url) { return m_skips.filter()->skipReason(normaliseUrl(url)); };
    }
    // Every host gets the run's settings, but where a host's table gives
    // its own.
    HostSettings everyHost;
    everyHost.perHost = m_options.perHost;
    everyHost.ratePerHost = m_options.rateLimit;
    everyHost.retries = m_options.retries;
    everyHost.maxRedirects = m_options.maxRedirects;
    everyHost.methods = methodsOf(m_options.methods);
    everyHost.timeoutMs = m_options.timeoutMs;
    everyHost.request = RequestOptions(m_options.userAgent, m_options.headers, m_options.logins);
    everyHost.accept = m_options.accept.value_or(AcceptCodes::successful());
    HostPolicy policy(everyHost);
    for (const RunOptions::HostTable &table : m_options.hosts) {
        HostSettings host = everyHost;
        host.perHost = table.perHost.value_or(host.perHost);
        host.ratePerHost = table.rateLimit.value_or(host.ratePerHost);
        host.retries = table.retries.value_or(host.retries);
        host.maxRedirects = table.maxRedirects.value_or(host.maxRedirects);
        if (table.methods)
            host.methods = methodsOf(*table.methods);
        host.timeoutMs = table.timeoutMs.value_or(host.timeoutMs);
        host.request = RequestOptions::forHost(everyHost.request, table.userAgent, table.headers, table.logins);
        host.accept = table.accept.value_or(host.accept);
        host.blocked = table.blocked;
        if (!policy.setHost(table.pattern, std::move(host))) {
            *error = QStringLiteral("not a host or *.domain: '%1'").arg(table.pattern);
            return false;
        }
    }
    // The API's host keeps what a table gives it, and gets the token.
    if (!m_options.githubToken.isEmpty())
        GitHubApi::authorise(policy, m_options.githubToken);
    TransportSettings transport;
    transport.netrc = m_options.netrc;
    transport.proxy = m_options.proxy;
    transport.noProxy = m_options.noProxy;
    transport.caFiles = m_options.caFiles;
    transport.keepAlive = m_options.keepAlive;
    CheckScheduler::Limits limits;
    limits.jobs = m_options.jobs;
    limits.retryWaitMs = m_options.retryWaitMs;
    limits.recheckDelayMs = m_options.recheck ? m_options.recheckDelayMs : -1;
    m_scheduler = new CheckScheduler(limits, std::move(policy), settings, transport, this);
    return true;
}

void CheckRun::start()
{
    Q_ASSERT(m_scheduler);
    m_clock.start();
    // Stopped before it started: what needs no network is given out.
    if (!m_options.offline && !m_interrupted) {
        for (LinkPlaces::Segment &segment : m_places.segments()) {
            if (!segment.webPage)
                continue;
            segment.pageJob = m_checkers->web().addJob(m_targets.at(segment.items.first().target),
                                                       WebChecker::PageBodyLimit);
            ++m_pagesLeft;
        }
    }
    if (!m_interrupted)
        startCrawl();
    if (m_pagesLeft == 0 && !m_entriesBuilt)
        buildEntries();
}

void CheckRun::interrupt()
{
    if (m_interrupted || m_finished)
        return;
    m_interrupted = true;
    m_scheduler->stopStarting(); // stopped() ends the grace once nothing is under way
    if (m_crawl)
        m_crawl->stop();
    if (!m_clock.isValid()) {
        m_graceOver = true; // nothing is under way: start() gives out what needs no request
        return;
    }
    QTimer::singleShot(GraceMs, this, &CheckRun::endGrace);
}

void CheckRun::endGrace()
{
    if (!m_interrupted || m_graceOver || m_finished)
        return;
    m_graceOver = true;
    m_scheduler->dropRunning();
    if (m_crawlRunning)
        return m_crawl->dropRequests(); // its end builds the entries
    if (!m_entriesBuilt)
        return buildEntries(); // without the --page pages not read yet
    release();
}

int CheckRun::knownCount() const
{
    if (m_entriesBuilt)
        return int(m_entries.size());
    // A crawl finds its URLs as it goes: all found so far; else the --page
    // pages are fetched first.
    if (m_crawl)
        return m_targets.size();
    return m_scheduler ? m_scheduler->jobCount() : 0;
}

int CheckRun::checkedCount() const
{
    if (m_entriesBuilt)
        return m_release.doneCount();
    return m_scheduler ? m_scheduler->doneCount() : 0;
}

void CheckRun::jobChecked(int job)
{
    if (m_crawl && m_crawl->jobChecked(job)) {
        m_checkers->web().keepCrawlCheck(job);
        return;
    }
    const QList<int> settled = m_checkers->web().jobChecked(job);
    if (!m_entriesBuilt) {
        if (m_checkers->web().isEarly(job))
            return; // settled once the entries exist
        // Only pages are fetched before the entries exist.
        for (LinkPlaces::Segment &segment : m_places.segments()) {
            if (segment.pageJob == job)
                expandPage(segment);
        }
        // Read: its body would hold the budget the other pages arrive in
        // until the last of them is done.
        m_scheduler->releaseBody(job);
        if (--m_pagesLeft == 0)
            buildEntries();
        return;
    }
    for (const int entry : settled)
        m_release.done(entry);
    release();
}

void CheckRun::expandPage(LinkPlaces::Segment &segment)
{
    const CheckOutcome &page = m_scheduler->result(segment.pageJob).outcome;
    // A page that does not work has no links to check, even where its answer
    // is accepted: a 403 page's body is the server's, not the site's.
    if (!AcceptCodes::successful().isFine(page.answered, !page.error.isEmpty(), page.status))
        return;
    // Relative links resolve against where the page really is: the address
    // after its redirects, or the base it names.
    const QUrl self = page.finalUrl;
    const QByteArray &body = page.body;
    const DocumentLinks links = readHtmlLinks(std::string_view(body.constData(), std::size_t(body.size())));
    ++m_webPagesRead;
    if (m_options.checkFragments)
        m_checkers->web().pageAnchors().addPage(m_targets.at(segment.items.first().target).key(), links.anchors);
    const QUrl base = m_resolver->baseOf(self, links.base);
    for (const FoundLink &link : links.links) {
        const LinkTarget target = link.ignoredBy == IgnoredBy::None ? m_resolver->resolve(link.url, self, base)
                                                                    : ignoredLinkTarget(link);
        segment.items.append({m_targets.add(target), link.line, link.column});
    }
}

void CheckRun::listLinks()
{
    m_places.visitAndLetGo([this](const LinkPlaces::Item &item, auto source) {
        const LinkTarget &target = m_targets.at(item.target);
        if (inShard(target, m_options.shard))
            emit linkListed(target.textWithFragment(), source());
    });
    m_finished = true;
    emit finished();
}

void CheckRun::buildEntries()
{
    m_entriesBuilt = true;
    if (m_options.dump)
        return listLinks();

    const WebChecker &web = m_checkers->web();
    m_entries = collectEntries(m_places, m_targets, m_options.needs, m_options.shard,
                               [&web](const LinkTarget &target) { return web.knownFine(target); });
    m_release.start(int(m_entries.size()));

    // Each checker is handed its entries, in order: it looks up what it can
    // at once, and starts the checks that are needed.
    std::array<std::vector<int>, 4> entriesOfKind;
    for (int entry = 0; entry < m_entries.size(); ++entry)
        entriesOfKind[std::size_t(m_targets.at(m_entries.at(entry).target).kind)].push_back(entry);
    for (const LinkTarget::Kind kind :
         {LinkTarget::Kind::File, LinkTarget::Kind::Http, LinkTarget::Kind::Skipped, LinkTarget::Kind::Invalid}) {
        if (!entriesOfKind[std::size_t(kind)].empty())
            m_checkers->of(kind).prepare(entriesOfKind[std::size_t(kind)]);
    }
    entriesOfKind = {};

    // What is settled now, some thousands at a time: the local results
    // worked out on all cores, then given out in order. The threads read
    // only what the checkers' prepare() filled.
    const auto checkerOf = [this](int entry) -> const LinkChecker & {
        return m_checkers->of(m_targets.at(m_entries.at(entry).target).kind);
    };
    constexpr int Chunk = 16384;
    std::vector<CheckResult> local;
    for (int from = 0; from < m_entries.size(); from += Chunk) {
        const int count = std::min<int>(Chunk, int(m_entries.size()) - from);
        local.assign(std::size_t(count), {});
        parallelFor(std::size_t(count), [&](std::size_t i, std::size_t) {
            if (checkerOf(from + int(i)).settlesLocally())
                local[i] = resultOf(from + int(i));
        });
        for (int entry = from; entry < from + count; ++entry) {
            const LinkChecker &checker = checkerOf(entry);
            if (checker.settlesLocally())
                m_release.settled(entry, std::move(local[std::size_t(entry - from)]));
            else if (checker.isDone(entry))
                m_release.done(entry);
            else
                continue;
            m_release.release(); // as they settle: a result given out is a result no longer held
        }
    }
    for (LinkChecker *checker : m_checkers->all())
        checker->settledLocally();
    release();
}

CheckResult CheckRun::resultOf(int entry) const
{
    const RunEntry &each = m_entries.at(entry);
    const LinkTarget &target = m_targets.at(each.target);
    CheckResult result = m_checkers->of(target.kind).resultOf(entry);
    result.url = m_targets.linkKey().shownText(target);
    if (result.finalUrl == target.text)
        result.finalUrl = result.url; // a fragment is no redirect
    applyRedirectPolicy(result, m_options.redirects);
    result.sources.reserve(1 + each.more.size());
    result.sources.append(each.first);
    result.sources.append(each.more);
    result.source = each.first.text();
    result.index = each.position;
    return result;
}

void CheckRun::publish(const CheckResult &result)
{
    if (result.verdict == CheckResult::Verdict::Broken)
        ++m_broken;
    ++m_published;
    const bool shownByPlace = result.verdict == CheckResult::Verdict::Broken
                              || result.verdict == CheckResult::Verdict::Blocked || !result.warnings.isEmpty();
    if (!m_options.needs.writtenLinks || !shownByPlace)
        return emit resultReady(result);
    // Its places' links as written, read again from their documents: only
    // those of a result the report shows by place (broken, blocked or
    // warned of), which are few.
    CheckResult shown = result;
    for (LinkSource &place : shown.sources)
        place.written = m_writtenLinks.at(place);
    emit resultReady(shown);
}

void CheckRun::release()
{
    if (m_graceOver)
        m_release.releaseDone();
    else
        m_release.release();
    if (!m_release.finished() || m_finished)
        return;
    m_finished = true;
    if (!m_options.cookieJar.isEmpty())
        m_cookieJarError = writeCookieJar(m_options.cookieJar, m_scheduler->transport());
    if (m_cache)
        m_cacheError = m_cache->save();
    emit finished();
}
