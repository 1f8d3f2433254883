#include "crawl/pagereaders.h"

#include "core/parallelfor.h"
#include "core/threadpriority.h"
#include "html/htmllinks.h"
#include "inputs/documentkind.h"
#include "inputs/ignoredlink.h"
#include "results/pageanchors.h"

#include <algorithm>

namespace {

// Pages waiting for a worker thread, at most: past that the crawl's thread
// reads them itself.
constexpr int MaxReadsQueued = 256;
constexpr qsizetype MaxBytesQueued = 32 * 1024 * 1024;
// The bytes of bodies waiting for each reading thread at work past which
// one more starts: about a millisecond of reading. One or two threads read
// pages as fast as the transfers bring most sites' pages (on 13 cores the
// 20,000-page site took 0.65 s with them instead of 0.83 s with a thread for
// each core, at half the processor time), and each keeps what it learnt of
// the site's addresses.
constexpr qsizetype BytesWaitingPerReader = 256 * 1024;

// Reading pages is work that may wait; the event loop's thread and the
// transfers' must not: when they wake up for answers and find a core taken
// by a reading thread, requests stop going out and the server idles (on two
// cores a crawl took about 7 % longer so). So the reading threads run a
// little below them.
void yieldToTransfers()
{
    lowerThreadPriority();
}

} // namespace

bool isHtmlPage(const CheckOutcome &outcome)
{
    if (!outcome.contentType.isEmpty())
        return outcome.contentType.toLower().contains("html");
    const std::string_view head(outcome.body.constData(), std::size_t(std::min<qsizetype>(outcome.body.size(), 1024)));
    return documentKindOf(u"", head) == DocumentKind::Html;
}

PageReaders::PageReaders(const Settings &settings, const LinkResolver &resolver, const CrawlFrontier &frontier,
                         QObject *owner, std::function<void(const Page &, Read)> pageRead,
                         std::function<void()> batchDone)
    : m_settings(settings)
    , m_resolver(resolver)
    , m_frontier(frontier)
    , m_pageRead(std::move(pageRead))
    , m_batchDone(std::move(batchDone))
    , m_workers(int(parallelWorkers()) - 1, owner, [this](Work &work) {
        yieldToTransfers();
        work.read = readBody(work.page);
        work.page.body = QByteArray(); // let go of here, where it was read
        work.page.bodyHold.reset();
    }, [this] { workersDone(); }, {BytesWaitingPerReader, [](const Work &work) { return work.bytes; }})
{
}

PageReaders::~PageReaders() = default;

void PageReaders::add(Page page)
{
    const quint64 turn = m_turnsTaken++;
    if (m_workers.pending() >= MaxReadsQueued || m_bytesQueued >= MaxBytesQueued) {
        Read read = readBody(page);
        page.body = QByteArray();
        page.bodyHold.reset();
        inTurn(turn, std::move(page), std::move(read));
        return;
    }
    Work work;
    work.turn = turn;
    work.bytes = page.body.size();
    work.page = std::move(page);
    m_bytesQueued += work.bytes;
    ++m_reading;
    m_workers.add(std::move(work));
}

void PageReaders::workersDone()
{
    for (Work &work : m_workers.takeDone()) {
        m_bytesQueued -= work.bytes;
        --m_reading;
        inTurn(work.turn, std::move(work.page), std::move(work.read));
    }
    m_batchDone();
}

void PageReaders::inTurn(quint64 turn, Page page, Read read)
{
    // Until its turn comes, a page read waits for those before it, one of
    // which is still being read.
    m_waiting.emplace(turn, std::make_pair(std::move(page), std::move(read)));
    while (!m_waiting.empty() && m_waiting.begin()->first == m_turnsGiven) {
        auto next = m_waiting.extract(m_waiting.begin());
        ++m_turnsGiven;
        m_pageRead(next.mapped().first, std::move(next.mapped().second));
    }
}

PageReaders::Read PageReaders::readBody(const Page &page)
{
    std::unique_ptr<Reader> reader;
    {
        const QMutexLocker lock(&m_readerLock);
        if (!m_idleReaders.empty()) {
            reader = std::move(m_idleReaders.back());
            m_idleReaders.pop_back();
        }
    }
    if (!reader)
        reader = std::make_unique<Reader>(m_resolver);
    Read read = readBody(page, reader->links);
    judge(page, read, *reader);
    const QMutexLocker lock(&m_readerLock);
    m_idleReaders.push_back(std::move(reader));
    return read;
}

PageReaders::Read PageReaders::readBody(const Page &page, CrawlLinks &resolver) const
{
    Read read;
    const bool anchors = m_settings.keepAnchors;
    const QByteArray &body = page.body;
    const DocumentLinks document = readHtmlLinks(std::string_view(body.constData(), std::size_t(body.size())));
    if (anchors)
        read.anchorHashes = PageAnchors::hashesOf(document.anchors);
    if (!page.follow)
        return read;
    resolver.startPage(page.self, resolver.resolver().baseOf(page.self, document.base));
    read.found.reserve(qsizetype(document.links.size()));
    for (const FoundLink &link : document.links) {
        CrawlFound each{link.ignoredBy == IgnoredBy::None ? resolver.resolve(link.url) : ignoredLinkTarget(link),
                        link.line, link.column};
        if (anchors && each.target.kind == LinkTarget::Kind::Http && !each.target.fragment.isEmpty())
            each.withFragment = each.target.textWithFragment();
        read.found.append(std::move(each));
    }
    return read;
}

void PageReaders::judge(const Page &page, Read &read, Reader &reader) const
{
    // Addresses remembered in a generation: a site's pages, a few times over.
    constexpr qsizetype Generation = 65536;
    // Only what stays so may be judged here: the scope past the start pages
    // is whole, a page settled stays settled, and a number the caller gave
    // stands for the whole run. The crawl's thread judges the rest in turn.
    for (qsizetype i = 0; i < read.found.size(); ++i) {
        CrawlFound &each = read.found[i];
        const bool web = each.target.kind == LinkTarget::Kind::Http;
        // What was learnt of the address before, where its key is its text.
        Judged *memo = nullptr;
        if (web && !m_settings.linkKey.keepsFragment(each.target)) {
            const QString &text = each.target.text;
            auto entry = reader.judged.find(text);
            if (entry == reader.judged.end()) {
                if (reader.judged.size() >= Generation) {
                    reader.judgedBefore = std::move(reader.judged);
                    reader.judged = {};
                }
                entry = reader.judged.insert(text, reader.judgedBefore.value(text));
            }
            memo = &*entry; // good until the next insert
        }
        bool candidate = false;
        if (m_settings.recurse && web) {
            // Past the start pages a link outside the scope will never be
            // read, and may be checked at once.
            if (page.scope && !page.scope->containsNormalised(each.target.text)) {
                each.outsideScope = true;
            } else if (!memo || !memo->settled) {
                const bool settled = m_frontier.settled(each.target.text);
                if (memo)
                    memo->settled = settled;
                candidate = !settled;
            }
        }
        if (candidate)
            read.candidates.push_back(i);
        if (memo && memo->known >= 0) {
            each.known = memo->known;
        } else if (m_settings.knownAs) {
            each.known = m_settings.knownAs(each.keyIn(m_settings.linkKey));
            if (memo)
                memo->known = each.known;
        }
        // Let go of here, where it was made: the crawl's thread needs only
        // the number of a known link it has no more to do with.
        if (each.known >= 0 && !each.outsideScope && !candidate)
            each.target = LinkTarget();
    }
}
