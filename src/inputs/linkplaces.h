#pragma once

#include "core/checkresult.h"
#include "inputs/inputcollector.h"

#include <QList>
#include <QString>

// Every link of the run where it was found, in input order: one segment for
// each input (the URLs it gave, in order), then the pages a crawl read, in
// the order it read them. Each link is the number of its target in the
// run's TargetTable and its line and column; a site has millions, so a
// segment's or a page's links share one name for their source.
class LinkPlaces
{
public:
    struct Item
    {
        int target;
        int line = 0;
        int column = 0;
    };
    // The URLs one input gave. A web page's links arrive once the page has
    // been fetched; a local document's once it has been read.
    struct Segment
    {
        QList<Item> items;
        bool webPage = false; // items[0] is the page itself; its links follow
        int pageJob = -1;     // the page's fetch
        QString sourceName;   // where its items were found (a web page's own item: "argument")
        CollectedInput document; // a local document still to be read
        bool unreadDocument = false;
    };

    QList<Segment> &segments() { return m_segments; }
    const QList<Segment> &segments() const { return m_segments; }

    // A page the crawl read, after every segment: its links follow.
    void startCrawlPage(const QString &name) { m_crawlPages.append({name, m_crawlItems.size()}); }
    void addCrawlLink(const Item &item) { m_crawlItems.append(item); }

    // Where a segment's item was found.
    static LinkSource sourceOf(const Segment &segment, qsizetype item);

    // Calls visit(item, source) for every link in input order, source a
    // callable that gives its LinkSource; each segment's and crawled page's
    // links are let go once visited.
    template<typename Visit>
    void visitAndLetGo(Visit visit);

private:
    struct CrawlPage
    {
        QString name;
        qsizetype firstItem = 0; // in m_crawlItems; its links end where the next page's start
    };

    QList<Segment> m_segments;
    QList<CrawlPage> m_crawlPages;
    QList<Item> m_crawlItems; // the links of every page the crawl read, in one list
};

template<typename Visit>
void LinkPlaces::visitAndLetGo(Visit visit)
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
