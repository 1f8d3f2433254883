#include "run/checkrun.h"

#include "results/missingfragment.h"

#include "schedule/checkscheduler.h"
#include "transport/cookiejarfile.h"
#include "inputs/documentreader.h"
#include "html/htmllinks.h"
#include "inputs/linkmemo.h"
#include "harvest/linebuffer.h"
#include "core/outputfile.h"
#include "core/parallelfor.h"
#include "check/responsecategory.h"
#include "results/shardfilter.h"
#include "url/urlnormal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace {

// What a worker thread hands back of one local document (its links go
// straight into its segment).
struct ReadDocument
{
    QString error;
    QString path; // absolute and clean
    bool truncated = false;
    bool anchorsKnown = false; // HTML or Markdown: its fragment names are known
    std::vector<std::string> anchors;
    struct Added
    {
        int index;
        int address; // CheckRun::m_addressOf
        LinkTarget target;
    };
    std::vector<Added> added; // URLs new to the run
};

// A document's plain links (LinkResolver::plainLink()), resolved and waiting
// to be looked up together: their texts and fragments lie end to end in one
// string that keeps its memory from document to document.
struct PlainLinks
{
    struct Link
    {
        qsizetype item;     // in the segment's items
        qsizetype at;       // its text, then its fragment, in chars
        qsizetype textSize;
        qsizetype fragmentSize;
        bool keyed;         // its key holds "#" and the fragment
        std::string_view memoKey; // the link as written, for the memo; empty: not kept there
    };
    std::vector<Link> links;
    QString chars;
    std::vector<QStringView> keys;
    std::vector<TargetIndex::Found> found;

    void clear()
    {
        links.clear();
        chars.resize(0);
    }
    void add(qsizetype item, const QString &text, const QString &fragment, bool keyed, std::string_view memoKey)
    {
        links.push_back({item, chars.size(), text.size(), fragment.size(), keyed, memoKey});
        chars.append(text).append(u'#').append(fragment);
    }
    QStringView text(const Link &link) const { return QStringView(chars).sliced(link.at, link.textSize); }
    QStringView fragment(const Link &link) const
    {
        return QStringView(chars).sliced(link.at + link.textSize + 1, link.fragmentSize);
    }
    // Each link's index in `index`, added where it is new.
    const std::vector<TargetIndex::Found> &lookUp(TargetIndex &index)
    {
        keys.clear();
        for (const Link &link : links)
            keys.push_back(QStringView(chars).sliced(link.at, link.keyed ? link.textSize + 1 + link.fragmentSize
                                                                           : link.textSize));
        found.resize(links.size());
        index.findOrAdd(keys, found);
        return found;
    }
};

UrlCheck::Methods methodsOf(RunOptions::Methods methods)
{
    switch (methods) {
    case RunOptions::Methods::Head: return UrlCheck::Methods::Head;
    case RunOptions::Methods::Get: return UrlCheck::Methods::Get;
    case RunOptions::Methods::HeadThenGet: break;
    }
    return UrlCheck::Methods::HeadThenGet;
}

// categoryDescription(), made once: every result names its category, and
// copies of these cost no allocation and no shared count (results are made
// on several threads).
QString categoryText(int category)
{
    constexpr int Categories = ResponseCategory::Other + 1;
    static const std::array<std::u16string, Categories> texts = [] {
        std::array<std::u16string, Categories> made;
        for (int i = 0; i < Categories; ++i)
            made[std::size_t(i)] = categoryDescription(i).toStdU16String();
        return made;
    }();
    if (category < 0 || category >= Categories)
        return categoryDescription(category);
    const std::u16string &text = texts[std::size_t(category)];
    return QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

CheckResult resultOfCheck(const DoneCheck &check, const AcceptCodes &accept)
{
    CheckResult result;
    result.finalUrl = check.finalUrl;
    result.timeMs = check.timeMs;
    result.detail = check.error;
    result.category = categoryText(check.category);
    if (check.refused) {
        result.verdict = CheckResult::Verdict::Skipped;
        result.status = check.status;
        return result;
    }
    if (!check.answered)
        return result;
    result.status = check.status;
    if (check.error.isEmpty() && accept.accepts(check.status))
        result.verdict = CheckResult::Verdict::Ok;
    else if (check.status == 0 && result.detail.isEmpty())
        result.detail = QStringLiteral("the answer has no status line");
    else if (check.retries > 0 && result.detail.isEmpty())
        result.detail = QStringLiteral("still %1 after %2 retries").arg(check.status).arg(check.retries);
    return result;
}

CheckResult resultOfJob(const CheckScheduler::Result &job, const AcceptCodes &accept)
{
    return resultOfCheck(DoneCheck::of(job), accept);
}

// A verdict of an earlier run, standing in for a check: the answer's status
// is all it kept, so the URL shows as its own final address.
CheckResult resultOfCache(const CacheEntry &entry)
{
    CheckResult result;
    result.verdict = CheckResult::Verdict::Ok;
    result.status = entry.status;
    result.category = categoryDescription(responseCategory(QByteArray::number(entry.status)));
    result.detail = QStringLiteral("cached");
    return result;
}

AcceptCodes defaultAccepted()
{
    static const AcceptCodes codes = *AcceptCodes::parse(u"200..299", nullptr);
    return codes;
}

} // namespace

CheckRun::CheckRun(const RunOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_accept(options.accept.value_or(defaultAccepted()))
    , m_inCompletionOrder(options.needs.completionOrder)
{
}

CheckRun::~CheckRun()
{
    // The crawl's threads that read pages ask m_index: they end first.
    delete m_crawl;
}

bool CheckRun::readStandardInput(LineBuffer &lines, QString *error)
{
    // "-" may be given more than once; standard input is read once.
    if (!m_stdinRead) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read standard input: %1").arg(in.errorString());
            return false;
        }
        // Bounded as a URL file is: one byte over what the lines may hold is
        // enough for load() to refuse them, as loadFile() refuses a file.
        const qsizetype limit = lines.capacity() + 1;
        constexpr qsizetype Piece = 256 * 1024;
        qsizetype size = 0;
        while (size < limit) {
            m_stdin.resize(size + std::min(Piece, limit - size));
            const qint64 got = in.read(m_stdin.data() + size, m_stdin.size() - size);
            if (got <= 0) {
                if (got < 0) {
                    *error = QStringLiteral("cannot read standard input: %1").arg(in.errorString());
                    return false;
                }
                break;
            }
            size += got;
        }
        m_stdin.resize(size);
        m_stdinRead = true;
    }
    try {
        lines.load(m_stdin);
    } catch (const std::runtime_error &) {
        *error = QStringLiteral("standard input is too long: a list of URLs holds at most %1")
                     .arg(QLocale::c().formattedDataSize(lines.capacity(), 0, QLocale::DataSizeIecFormat));
        return false;
    }
    return true;
}

LinkSource CheckRun::sourceOf(const Segment &segment, qsizetype item)
{
    const Item &each = segment.items.at(item);
    if (segment.webPage && item == 0)
        return {QStringLiteral("argument"), each.line, each.column};
    return {segment.sourceName, each.line, each.column};
}

template <typename Visit>
void CheckRun::visitItems(Visit visit)
{
    for (Segment &segment : m_segments) {
        for (qsizetype i = 0; i < segment.items.size(); ++i)
            visit(segment.items.at(i), [&segment, i] { return sourceOf(segment, i); });
        segment.items = {};
    }
    for (qsizetype p = 0; p < m_crawlPages.size(); ++p) {
        const CrawlPage &page = m_crawlPages.at(p);
        const qsizetype end = p + 1 < m_crawlPages.size() ? m_crawlPages.at(p + 1).firstItem : m_crawlItems.size();
        for (qsizetype i = page.firstItem; i < end; ++i) {
            const Item &item = m_crawlItems.at(i);
            visit(item, [&page, &item] { return LinkSource{page.name, item.line, item.column}; });
        }
    }
    m_crawlPages = {};
    m_crawlItems = {};
}

void CheckRun::addLines(const LineBuffer &lines, const QString &sourceName, Segment &segment)
{
    segment.sourceName = sourceName;
    for (qsizetype i = 0; i < lines.lineCount(); ++i) {
        const QString text = QString::fromUtf8(lines.lineView(i)).trimmed();
        if (text.isEmpty())
            continue;
        segment.items.append({addTarget(m_resolver->remapped(targetFromArgument(text))), int(i + 1), 0});
    }
}

QString CheckRun::entryKey(const LinkTarget &target) const
{
    QString key = target.key();
    if (hasOwnFragment(target))
        key += u'#' + target.fragment;
    return key;
}

int CheckRun::addTarget(const LinkTarget &target)
{
    return addTarget(target, entryKey(target));
}

int CheckRun::addTarget(const LinkTarget &target, const QString &key)
{
    const TargetIndex::Found found = m_index.findOrAdd(key);
    if (found.added) {
        Q_ASSERT(found.index == m_targets.size());
        m_targets.append(target);
        m_addressOf.push_back(shareAddress(m_targets.last(), key));
    }
    return found.index;
}

int CheckRun::shareAddress(LinkTarget &target, const QString &key)
{
    if (target.kind != LinkTarget::Kind::Http && target.kind != LinkTarget::Kind::File)
        return -1;
    // A local file is looked at once for its address. A web URL's address
    // serves only to let the keys of its fragments share one copy of it: a
    // key without a fragment takes none, for a crawl finds millions of them.
    if (target.kind == LinkTarget::Kind::Http && key.size() == target.text.size())
        return -1;
    const TargetIndex::Address address
        = m_index.address(target.text, [&] { return TargetIndex::Address{target.text, target.url}; });
    if (key.size() != target.text.size()) {
        // One URL with many fragments: they share its address's memory.
        target.url = address.url;
        target.text = address.text;
    }
    return address.id;
}

bool CheckRun::hasOwnFragment(const LinkTarget &target) const
{
    // --dump lists each link as written, fragment and all.
    return (m_options.checkFragments || m_options.dump) && !target.fragment.isEmpty()
           && (target.kind == LinkTarget::Kind::Http || target.kind == LinkTarget::Kind::File);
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

    const CollectedInputs collected = collectInputs(m_options.inputs);
    if (!collected.error.isEmpty()) {
        *error = collected.error;
        return false;
    }
    m_warnings += collected.warnings;
    try {
        for (const CollectedInput &input : collected.inputs) {
            Segment segment;
            LineBuffer lines;
            switch (input.kind) {
            case CollectedInput::Kind::Url:
                segment.sourceName = QStringLiteral("argument");
                segment.items.append({addTarget(m_resolver->remapped(targetFromArgument(input.text))), 0, 0});
                break;
            case CollectedInput::Kind::UrlLines:
                if (input.text == u"-") {
                    if (!readStandardInput(lines, error))
                        return false;
                    addLines(lines, QStringLiteral("stdin"), segment);
                } else {
                    lines.loadFile(input.text); // throws "Cannot open file ..."
                    addLines(lines, input.text, segment);
                }
                break;
            case CollectedInput::Kind::WebPage: {
                const LinkTarget page = targetFromArgument(input.text);
                if (page.kind != LinkTarget::Kind::Http) {
                    *error = QStringLiteral("not a usable page address: %1").arg(input.text);
                    return false;
                }
                segment.items.append({addTarget(page), 0, 0});
                segment.pageName = page.text;
                segment.sourceName = page.text; // its links'; the page itself is an argument
                segment.webPage = true;
                break;
            }
            case CollectedInput::Kind::Document:
                segment.document = input;
                segment.unreadDocument = true;
                break;
            }
            m_segments.append(segment);
        }
    } catch (const std::exception &failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
    if (!readDocuments(error))
        return false;
    if (!m_options.cacheFile.isEmpty() && !m_options.dump) {
        m_cache = std::make_unique<ResultCache>(m_options.cacheFile, m_options.maxCacheAgeSeconds.value_or(defaultCacheAgeSeconds),
                                                QDateTime::currentDateTimeUtc());
        const QString warning = m_cache->load();
        if (!warning.isEmpty())
            m_warnings.append(warning);
    }

    if (!m_options.includes.isEmpty() || !m_options.excludes.isEmpty()) {
        auto filter = UrlFilter::fromPatterns(m_options.includes, m_options.excludes, error);
        if (!filter)
            return false;
        m_filter = std::move(*filter);
    }

    UrlCheck::Settings settings;
    if (m_filter) {
        // A redirect hop is a URL found too: it is asked only where --exclude lets it be.
        settings.refusal = [this](const QUrl &url) { return m_filter->skipReason(normaliseUrl(url)); };
    }
    // Every host gets the run's settings.
    HostSettings everyHost;
    everyHost.perHost = m_options.perHost;
    everyHost.ratePerHost = m_options.rateLimit;
    everyHost.retries = m_options.retries;
    everyHost.maxRedirects = m_options.maxRedirects;
    everyHost.methods = methodsOf(m_options.methods);
    everyHost.timeoutMs = m_options.timeoutMs;
    everyHost.request = RequestOptions(m_options.userAgent, m_options.headers, m_options.logins);
    everyHost.accept = m_accept;
    TransportSettings transport;
    transport.netrc = m_options.netrc;
    transport.proxy = m_options.proxy;
    transport.noProxy = m_options.noProxy;
    transport.caFiles = m_options.caFiles;
    transport.keepAlive = m_options.keepAlive;
    CheckScheduler::Limits limits;
    limits.jobs = m_options.jobs;
    limits.retryWaitMs = m_options.retryWaitMs;
    m_scheduler = new CheckScheduler(limits, HostPolicy(std::move(everyHost)), settings, transport, this);
    if (!m_scheduler->transport().prepare(error) || !readCookieJar(error) || !prepareCrawl(error))
        return false;
    connect(m_scheduler, &CheckScheduler::checked, this, &CheckRun::jobChecked);
    return true;
}

bool CheckRun::readCookieJar(QString *error)
{
    if (m_options.cookieJar.isEmpty())
        return true;
    QFile file(m_options.cookieJar);
    if (!file.exists())
        return true; // written at the end
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open file %1").arg(m_options.cookieJar);
        return false;
    }
    for (const QByteArray &line : cookieFileLines(file.read(MaxCookieFileBytes)))
        m_scheduler->transport().addCookieLine(line);
    return true;
}

void CheckRun::writeCookieJar()
{
    if (m_options.cookieJar.isEmpty())
        return;
    const QString failure
        = OutputFile::writeWhole(m_options.cookieJar, cookieFileText(m_scheduler->transport().cookieLines()));
    if (!failure.isEmpty())
        m_cookieJarError = QStringLiteral("cannot write the cookie jar %1: %2").arg(m_options.cookieJar, failure);
}

bool CheckRun::readDocuments(QString *error)
{
    QList<int> pending;
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments.at(i).unreadDocument)
            pending.append(i);
    }
    // A few hundred at a time: all cores busy, and only those documents'
    // new URLs held apart at once before they join the run's list.
    constexpr qsizetype Batch = 256;
    // What each thread resolved in the folder of its last document: a
    // site's pages link to the same places from the same folder again and
    // again. Kept only for documents that name no base of their own.
    constexpr qsizetype MemoSize = 50000;
    std::vector<LinkMemo> memoByWorker(parallelWorkers());
    std::vector<PlainLinks> plainByWorker(parallelWorkers());
    std::vector<QString> folderByWorker(parallelWorkers());
    Segment *const segments = m_segments.data(); // detached here, not in the threads
    const QString workingFolder = QDir::currentPath();
    for (qsizetype first = 0; first < pending.size(); first += Batch) {
        const qsizetype count = std::min(Batch, pending.size() - first);
        std::vector<ReadDocument> read(static_cast<std::size_t>(count));
        // Each thread fills its documents' segments and adds the URLs it
        // finds to m_index at once; the new ones' targets wait in `read`
        // until all are done, then take their places in m_targets.
        parallelFor(read.size(), [&](std::size_t i, std::size_t worker) {
            Segment &segment = segments[pending.at(first + qsizetype(i))];
            const CollectedInput &input = segment.document;
            // As QFileInfo::absoluteFilePath() makes it, without asking
            // for the working folder each time.
            const QString path = QDir::cleanPath(QDir::isAbsolutePath(input.text) ? input.text
                                                                                 : workingFolder + u'/' + input.text);
            std::optional<DocumentKind> kind;
            if (input.asHtml)
                kind = DocumentKind::Html;
            LocalDocument document = readLocalDocument(path, input.text, kind, DocumentLimit);
            ReadDocument &out = read[i];
            out.error = document.error;
            if (!out.error.isEmpty())
                return;
            out.truncated = document.truncated;
            out.anchorsKnown = document.kind != DocumentKind::Text;
            out.path = path;
            out.anchors = std::move(document.links.anchors);
            std::sort(out.anchors.begin(), out.anchors.end()); // here, not in the merge that waits for all
            const auto intern = [&](LinkTarget target) {
                const QString key = entryKey(target);
                const TargetIndex::Found found = m_index.findOrAdd(key);
                if (found.added) {
                    const int address = shareAddress(target, key);
                    out.added.push_back({found.index, address, std::move(target)});
                }
                return found.index;
            };
            const QUrl self = QUrl::fromLocalFile(path);
            const QUrl base = m_resolver->baseOf(self, document.links.base);
            const bool cached = document.links.base.empty();
            LinkMemo &memo = memoByWorker[worker];
            const QStringView folder = QStringView(path).left(path.lastIndexOf(u'/') + 1);
            if (memo.size() > MemoSize || folder != folderByWorker[worker]) {
                memo.clear();
                folderByWorker[worker] = folder.toString();
            }
            const LinkResolver::LocalBase local = LinkResolver::localBase(self);
            QString text, fragment;
            PlainLinks &plain = plainByWorker[worker];
            plain.clear();
            QList<Item> &items = segment.items;
            items.reserve(qsizetype(document.links.links.size()));
            for (const FoundLink &link : document.links.links) {
                // A link that is only a fragment or a query depends on the
                // document itself, not only its folder.
                const bool reusable = cached && !link.url.empty() && link.url[0] != '#' && link.url[0] != '?';
                if (reusable) {
                    const int known = memo.find(link.url);
                    if (known >= 0) {
                        items.append({known, link.line, link.column});
                        continue;
                    }
                }
                // Most links of a site are plain relative paths: resolved by
                // string work into the thread's own strings, and looked up
                // among the URLs the run knows once all are resolved; a
                // known one costs no memory and no URL object.
                if (cached && m_resolver->plainLink(link.url, local, &text, &fragment)) {
                    const bool keyed = (m_options.checkFragments || m_options.dump) && !fragment.isEmpty(); // entryKey()
                    plain.add(items.size(), text, fragment, keyed, reusable ? link.url : std::string_view());
                    items.append({-1, link.line, link.column});
                    continue;
                }
                const int index = intern(m_resolver->resolve(link.url, self, base));
                if (reusable)
                    memo.add(link.url, index);
                items.append({index, link.line, link.column});
            }
            const std::vector<TargetIndex::Found> &found = plain.lookUp(m_index);
            for (std::size_t i = 0; i < found.size(); ++i) {
                const PlainLinks::Link &link = plain.links[i];
                if (found[i].added) {
                    // A new fragment of a known address shares its URL;
                    // only a new address is parsed.
                    const QStringView address = plain.text(link);
                    const TargetIndex::Address shared = m_index.address(address, [&] {
                        const QString made = address.toString();
                        return TargetIndex::Address{made, QUrl::fromEncoded(made.toLatin1(), QUrl::StrictMode)};
                    });
                    LinkTarget target;
                    target.kind = LinkTarget::Kind::File;
                    target.text = shared.text;
                    target.url = shared.url;
                    if (link.fragmentSize > 0)
                        target.fragment = plain.fragment(link).toString();
                    out.added.push_back({found[i].index, shared.id, std::move(target)});
                }
                items[link.item].target = found[i].index;
                if (!link.memoKey.empty())
                    memo.add(link.memoKey, found[i].index);
            }
        });
        if (m_targets.capacity() < m_index.size())
            m_targets.reserve(std::max<qsizetype>(m_index.size(), 2 * m_targets.capacity()));
        m_targets.resize(m_index.size());
        m_addressOf.resize(std::size_t(m_index.size()), -1);
        for (qsizetype i = 0; i < count; ++i) {
            Segment &segment = m_segments[pending.at(first + i)];
            ReadDocument &document = read[std::size_t(i)];
            if (!document.error.isEmpty()) {
                *error = document.error;
                return false;
            }
            if (document.truncated)
                m_warnings.append(QStringLiteral("only the start of %1 was read: it is larger than a document "
                                                 "korvel-check reads")
                                      .arg(segment.document.text));
            segment.sourceName = segment.document.text;
            for (ReadDocument::Added &added : document.added) {
                m_targets[added.index] = std::move(added.target);
                m_addressOf[std::size_t(added.index)] = added.address;
            }
            if (m_options.checkFragments)
                m_localFiles.addAnchors(document.path, std::move(document.anchors), document.anchorsKnown);
            segment.unreadDocument = false;
        }
    }
    return true;
}

void CheckRun::start()
{
    Q_ASSERT(m_scheduler);
    m_clock.start();
    if (!m_options.offline) {
        for (Segment &segment : m_segments) {
            if (!segment.webPage)
                continue;
            segment.pageJob = addJob(m_targets.at(segment.items.first().target), PageBodyLimit);
            ++m_pagesLeft;
        }
    }
    startCrawl();
    if (m_pagesLeft == 0 && !m_entriesBuilt)
        buildEntries();
}

int CheckRun::knownCount() const
{
    if (m_entriesBuilt)
        return int(m_entries.size());
    // A crawl finds its URLs as it goes: all found so far.
    return m_crawl ? int(m_targets.size()) : m_pagesLeft;
}

int CheckRun::jobOf(const QString &key) const
{
    const int own = m_jobByKey.value(key, -1);
    if (own >= 0 || !m_crawlJobsKnown)
        return own;
    return m_crawl->jobs().value(key, -1);
}

QUrl CheckRun::urlOf(const LinkTarget &target)
{
    if (target.kind == LinkTarget::Kind::Http && target.url.isEmpty())
        return QUrl(target.text, QUrl::StrictMode);
    return target.url;
}

DoneCheck CheckRun::checkOf(int job, const QString &address) const
{
    if (m_crawlChecks.has(job))
        return m_crawlChecks.at(job, address);
    if (m_ownChecks.has(job))
        return m_ownChecks.at(job, address);
    return DoneCheck::of(m_scheduler->result(job));
}

int CheckRun::addJob(const LinkTarget &target, qsizetype bodyLimit, bool htmlOnly)
{
    const QUrl url = urlOf(target);
    const int job = m_scheduler->add(url, bodyLimit, htmlOnly);
    m_jobByKey.insert(target.key(), job);
    if (m_cache)
        m_cacheKeyOfJob.insert(job, normaliseUrl(url));
    return job;
}

bool CheckRun::reuseCached(const LinkTarget &target)
{
    if (!m_cache)
        return false;
    const std::optional<CacheEntry> cached = m_cache->reusable(normaliseUrl(urlOf(target)), m_accept);
    if (!cached)
        return false;
    m_reused.insert(target.key(), *cached);
    return true;
}

void CheckRun::recordInCache(int job)
{
    if (!m_cache || !m_cacheKeyOfJob.contains(job))
        return; // not a check of its own: a robots.txt, or a page the crawl read
    const CheckScheduler::Result &done = m_scheduler->result(job);
    if (done.outcome.refused)
        return; // not checked: a redirect led where --exclude keeps the run away
    m_cache->record(m_cacheKeyOfJob.take(job), resultOfJob(done, m_accept).verdict == CheckResult::Verdict::Ok,
                    done.outcome.answered ? done.outcome.status : 0, QDateTime::currentDateTimeUtc());
}

void CheckRun::jobChecked(int job)
{
    if (m_crawl && m_crawl->jobChecked(job)) {
        // The crawl has read what it needs; what the report needs is kept
        // small until the crawl ends.
        m_crawlChecks.keep(job, m_scheduler->result(job));
        m_scheduler->releaseResult(job);
        return;
    }
    recordInCache(job);
    readAnchorPage(job);
    if (!m_entriesBuilt && m_earlyJobs.contains(job))
        return; // settled once the entries exist
    if (!m_entriesBuilt) {
        // Only pages are fetched before the entries exist.
        for (Segment &segment : m_segments) {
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
    if (job < m_firstEntryOfJob.size() && m_firstEntryOfJob.at(job) >= 0) {
        // Kept small for its entries whose results are made when reported.
        m_ownChecks.keep(job, m_scheduler->result(job));
        m_scheduler->releaseResult(job);
        settle(m_firstEntryOfJob.at(job));
        for (int entry : m_moreEntriesOfJob.take(job))
            settle(entry);
    }
    report();
}

void CheckRun::expandPage(Segment &segment)
{
    const CheckScheduler::Result &page = m_scheduler->result(segment.pageJob);
    // A page that does not work has no links to check, even where its answer
    // is accepted: a 403 page's body is the server's, not the site's.
    if (resultOfJob(page, defaultAccepted()).verdict != CheckResult::Verdict::Ok)
        return;
    // Relative links resolve against where the page really is: the address
    // after its redirects, or the base it names.
    const QUrl self = page.outcome.finalUrl;
    const QByteArray &body = page.outcome.body;
    const DocumentLinks links = readHtmlLinks(std::string_view(body.constData(), std::size_t(body.size())));
    ++m_webPagesRead;
    if (m_options.checkFragments)
        m_pageAnchors.addPage(m_targets.at(segment.items.first().target).key(), links.anchors);
    const QUrl base = m_resolver->baseOf(self, links.base);
    for (const FoundLink &link : links.links)
        segment.items.append({addTarget(m_resolver->resolve(link.url, self, base)), link.line, link.column});
}

CheckRun::FileAnswer &CheckRun::fileAnswerOf(int target)
{
    const int address = m_addressOf[std::size_t(target)];
    if (std::size_t(address) >= m_fileAnswers.size())
        m_fileAnswers.resize(std::size_t(m_index.addressCount()));
    FileAnswer &answer = m_fileAnswers[std::size_t(address)];
    if (!answer.looked) {
        answer.looked = true;
        answer.skipped = skipReasonOf(m_targets.at(target));
        if (answer.skipped.isEmpty())
            answer.file = m_localFiles.find(m_targets.at(target).url.toLocalFile());
    }
    return answer;
}

CheckResult CheckRun::resultOfFile(const LinkTarget &target, const FileAnswer &answer) const
{
    const QString found = categoryText(ResponseCategory::Ok);
    const QString notFound = categoryText(ResponseCategory::NotFound);
    CheckResult result;
    result.finalUrl = target.text;
    if (!answer.skipped.isEmpty()) {
        result.verdict = CheckResult::Verdict::Skipped;
        result.category.clear();
        result.detail = answer.skipped;
    } else if (answer.file.isEmpty()) {
        result.category = notFound;
        result.detail = QStringLiteral("no such file");
    } else if (hasOwnFragment(target) && answer.names && !LocalFiles::hasName(*answer.names, target.fragment)) {
        result.category = notFound;
        result.detail = fragmentNotFound(target.fragment);
    } else {
        result.verdict = CheckResult::Verdict::Ok;
        result.category = found;
    }
    return result;
}

void CheckRun::buildEntries()
{
    m_entriesBuilt = true;
    if (m_options.dump) {
        visitItems([this](const Item &item, auto source) {
            const LinkTarget &target = m_targets.at(item.target);
            if (inShard(target, m_options.shard))
                emit linkListed(target.textWithFragment(), source());
        });
        m_finished = true;
        emit finished();
        return;
    }

    // Every place a URL was found is kept only where the report needs it:
    // a large site has millions.
    const bool everyPlace = m_options.needs.everyPlace;
    const bool brokenPlaces = m_options.needs.brokenPlaces;
    // Every distinct URL has its position in the whole input, so that the
    // shards' reports merge into the order one run would give.
    constexpr int OtherShard = -2;
    QList<int> entryOfTarget(m_targets.size(), -1);
    m_entries.reserve(m_targets.size());
    int positions = 0;
    // The entries hold every place once this is done.
    visitItems([&](const Item &item, auto source) {
        int &index = entryOfTarget[item.target];
        if (index == OtherShard)
            return;
        if (index >= 0) {
            if (everyPlace || (brokenPlaces && !knownFine(m_targets.at(item.target))))
                m_entries[index].more.append(source());
            return;
        }
        const int position = positions++;
        if (!inShard(m_targets.at(item.target), m_options.shard)) {
            index = OtherShard;
            return;
        }
        index = int(m_entries.size());
        m_entries.append({item.target, -1, source(), {}, false, position});
    });

    // Local files: each looked at once; the fragment names of those not read
    // as inputs read now, on all cores.
    m_fileAnswers.assign(std::size_t(m_index.addressCount()), {});
    QStringList paths;
    std::vector<int> addresses;
    for (const Entry &entry : std::as_const(m_entries)) {
        const LinkTarget &target = m_targets.at(entry.target);
        FileAnswer *const answer = target.kind == LinkTarget::Kind::File
                                       ? &m_fileAnswers[std::size_t(m_addressOf[std::size_t(entry.target)])]
                                       : nullptr;
        if (answer && !answer->looked) {
            answer->looked = true;
            answer->skipped = skipReasonOf(target);
            if (!answer->skipped.isEmpty())
                continue;
            paths.append(target.url.toLocalFile());
            addresses.push_back(m_addressOf[std::size_t(entry.target)]);
        }
    }
    const QStringList found = m_localFiles.findAll(paths);
    for (qsizetype i = 0; i < found.size(); ++i)
        m_fileAnswers[std::size_t(addresses[std::size_t(i)])].file = found.at(i);
    QStringList fragmentFiles;
    for (const Entry &entry : std::as_const(m_entries)) {
        const LinkTarget &target = m_targets.at(entry.target);
        if (target.kind != LinkTarget::Kind::File)
            continue;
        FileAnswer &answer = fileAnswerOf(entry.target);
        if (hasOwnFragment(target) && !answer.file.isEmpty() && !answer.listed) {
            fragmentFiles.append(answer.file);
            answer.listed = true;
        }
    }
    m_localFiles.readAnchors(fragmentFiles);
    for (FileAnswer &answer : m_fileAnswers) {
        if (answer.listed)
            answer.names = m_localFiles.anchorNames(answer.file);
    }

    // Each web URL's check: one made already (a page the crawl read, a
    // check started while it went on), else a new one. A job still under way
    // settles its entries when it is done.
    const auto awaitJob = [this](int index, int job) {
        if (m_scheduler->isDone(job))
            return; // settled below
        if (job >= m_firstEntryOfJob.size())
            m_firstEntryOfJob.resize(std::max<qsizetype>(m_scheduler->jobCount(), 2 * m_firstEntryOfJob.size()), -1);
        if (m_firstEntryOfJob.at(job) < 0)
            m_firstEntryOfJob[job] = index;
        else
            m_moreEntriesOfJob[job].append(index);
    };
    std::vector<int> unchecked; // entries of web URLs with no check yet, in order
    // What is found here depends on the URL's key alone: a URL's other
    // fragments, which share its address, take it from the first.
    constexpr int Unknown = -2;
    constexpr int NoCheck = -3; // skipped, or taken from the cache
    std::vector<int> jobOfAddress(m_options.offline ? 0 : std::size_t(m_index.addressCount()), Unknown);
    for (int index = 0; index < m_entries.size(); ++index) {
        Entry &entry = m_entries[index];
        const LinkTarget &target = m_targets.at(entry.target);
        if (target.kind != LinkTarget::Kind::Http || m_options.offline)
            continue;
        const int address = m_addressOf[std::size_t(entry.target)];
        int *const known = address >= 0 ? &jobOfAddress[std::size_t(address)] : nullptr;
        int job = known ? *known : Unknown;
        if (job == Unknown) {
            job = !skipReasonOf(target).isEmpty() || m_reused.contains(target.key()) ? NoCheck : jobOf(target.key());
            if (known)
                *known = job;
        }
        if (job == NoCheck)
            continue;
        entry.job = job;
        if (job >= 0)
            awaitJob(index, job);
        else
            unchecked.push_back(index);
    }
    // A URL linked with a fragment somewhere is fetched for its names.
    QSet<QString> anchorKeys;
    for (const int index : unchecked) {
        const LinkTarget &target = m_targets.at(m_entries.at(index).target);
        if (needsAnchors(target))
            anchorKeys.insert(target.key());
    }
    for (const int index : unchecked) {
        Entry &entry = m_entries[index];
        const LinkTarget &target = m_targets.at(entry.target);
        int job = jobOf(target.key()); // another entry's, of the same URL
        if (job < 0) {
            // A page fetched for its fragment names is never taken from the cache.
            const bool forAnchors = anchorKeys.contains(target.key());
            if (!forAnchors && (m_reused.contains(target.key()) || reuseCached(target)))
                continue;
            job = addCheck(target, forAnchors);
        }
        entry.job = job;
        awaitJob(index, job);
    }
    // What is settled now, some thousands at a time: the local results
    // worked out on all cores, then all reported in order.
    constexpr int Chunk = 16384;
    std::vector<CheckResult> local;
    for (int from = 0; from < m_entries.size(); from += Chunk) {
        const int count = std::min<int>(Chunk, int(m_entries.size()) - from);
        local.assign(std::size_t(count), {});
        parallelFor(std::size_t(count), [&](std::size_t i, std::size_t) {
            if (settlesLocally(m_targets.at(std::as_const(m_entries).at(from + int(i)).target)))
                local[i] = resultOf(from + int(i));
        });
        for (int index = from; index < from + count; ++index) {
            const Entry &entry = m_entries.at(index);
            if (settlesLocally(m_targets.at(entry.target)))
                settled(index, std::move(local[std::size_t(index - from)]));
            else if (entry.job < 0 || m_scheduler->isDone(entry.job))
                settle(index);
            else
                continue;
            report(); // as they settle: a result reported is a result no longer held
        }
    }
    m_fileAnswers = {}; // names point into m_localFiles, which may change
    report();
}

bool CheckRun::settlesLocally(const LinkTarget &target) const
{
    return target.kind != LinkTarget::Kind::Http || m_options.offline;
}

void CheckRun::settle(int index)
{
    // A web URL's result that has to wait for those before it is made when
    // it is reported, from what stays till then (its check kept small, the
    // pages' fragment names): a site's results wait by the hundred thousand
    // behind one slow check. A local file's answers do not stay.
    Entry &entry = m_entries[index];
    if (!m_inCompletionOrder && index != m_reported && m_targets.at(entry.target).kind != LinkTarget::Kind::File) {
        entry.done = true;
        return;
    }
    settled(index, resultOf(index));
}

CheckResult CheckRun::resultOf(int index)
{
    const Entry &entry = std::as_const(m_entries).at(index);
    const LinkTarget &target = m_targets.at(entry.target);
    CheckResult result;
    switch (target.kind) {
    case LinkTarget::Kind::Http:
        if (m_options.offline) {
            result.verdict = CheckResult::Verdict::Skipped;
            result.detail = QStringLiteral("offline: not a local file");
        } else if (const QString reason = entry.job >= 0 ? QString() // given a check: not skipped
                                                         : skipReasonOf(target);
                   !reason.isEmpty()) {
            result.verdict = CheckResult::Verdict::Skipped;
            result.detail = reason;
        } else if (const auto cached = m_reused.constFind(target.key()); cached != m_reused.cend()) {
            result = resultOfCache(*cached);
            result.finalUrl = target.text;
        } else {
            result = resultOfCheck(checkOf(entry.job >= 0 ? entry.job : jobOf(target.key()), target.text), m_accept);
            checkFragment(target, result);
        }
        break;
    case LinkTarget::Kind::File: {
        // Looked at as the entries were built; a File target settled later
        // (none is, today) looks again.
        const int address = m_addressOf[std::size_t(entry.target)];
        if (std::size_t(address) < m_fileAnswers.size() && m_fileAnswers[std::size_t(address)].looked)
            result = resultOfFile(target, m_fileAnswers[std::size_t(address)]);
        else
            result = resultOfFile(target, fileAnswerOf(entry.target));
        break;
    }
    case LinkTarget::Kind::Skipped:
        result.verdict = CheckResult::Verdict::Skipped;
        result.detail = target.detail;
        break;
    case LinkTarget::Kind::Invalid:
        result.category = categoryDescription(ResponseCategory::Other);
        result.detail = target.detail;
        break;
    }
    result.url = hasOwnFragment(target) ? target.textWithFragment() : target.text;
    if (result.finalUrl == target.text)
        result.finalUrl = result.url; // a fragment is no redirect
    result.sources.reserve(1 + entry.more.size());
    result.sources.append(entry.first);
    result.sources.append(entry.more);
    result.source = entry.first.text();
    result.index = entry.position;
    return result;
}

void CheckRun::settled(int index, CheckResult result)
{
    Entry &entry = m_entries[index];
    entry.done = true;
    if (m_inCompletionOrder) {
        entry.first = {};
        entry.more = {};
        publish(result);
    } else if (index == m_reported) {
        // Next in order: reported now, not held.
        ++m_reported;
        publish(result);
        entry.first = {};
        entry.more = {};
    } else {
        m_settled.insert(index, std::move(result));
    }
}

void CheckRun::publish(const CheckResult &result)
{
    if (result.verdict == CheckResult::Verdict::Broken)
        ++m_broken;
    ++m_published;
    emit resultReady(result);
}

void CheckRun::report()
{
    while (m_reported < m_entries.size() && m_entries.at(m_reported).done) {
        Entry &entry = m_entries[m_reported];
        const int index = m_reported++;
        if (m_inCompletionOrder)
            continue; // published when it settled
        // Reported: only the writer keeps what it needs.
        const auto held = m_settled.find(index);
        if (held == m_settled.end()) {
            publish(resultOf(index)); // see settle()
        } else {
            publish(*held);
            m_settled.erase(held);
        }
        entry.first = {};
        entry.more = {};
    }
    if (m_reported == m_entries.size() && !m_finished) {
        m_finished = true;
        writeCookieJar();
        if (m_cache)
            m_cacheError = m_cache->save();
        emit finished();
    }
}
