#pragma once

#include "inputs/targetindex.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <deque>
#include <map>
#include <vector>

// The pages a crawl is to read, in breadth-first layers: a page found on a
// page of depth N has depth N + 1. Every page is queued once, by its
// normalised URL; one first found too deep is queued after all if it is
// found again within the depth limit. Past --max-depth or --max-pages a page
// is only checked, not read, and counted for the run's summary. A queued
// page is kept as its normalised URL alone, parsed again when it is taken (a
// layer may hold a million pages); only a URL with a login, which its text
// leaves out, is kept parsed. Whether a page is settled may be asked on any
// thread (where pages are read); everything else only on the crawl's own.
class CrawlFrontier
{
public:
    struct Limits
    {
        int maxDepth = -1;      // -1: no limit
        int maxPages = 100000;  // pages queued for reading, at most
    };

    enum class Offer {
        Queued,      // new: it will be read
        Known,       // queued before (or read): nothing to do
        BeyondDepth, // deeper than the limit: checked, not read
        BeyondPages, // the page limit is reached: checked, not read
    };

    struct Page
    {
        QUrl url;
        QString normalised;
        int depth = 0;
    };

    explicit CrawlFrontier(const Limits &limits);

    // A page in scope, found at `depth`.
    Offer offer(const QUrl &url, const QString &normalised, int depth);

    // A page the crawl has read under another address (the end of a
    // redirect): not queued again. False when it was already read or queued.
    bool claim(const QString &normalised);

    // Whether offering the page again can change nothing: it is queued (or
    // read), or left unread at the page limit. One left unread for its depth
    // may still be found nearer the start. Thread-safe; a page once settled
    // stays so.
    bool settled(const QString &normalised) const { return m_settled.value(normalised) >= 0; }

    bool hasQueued() const { return m_queuedNow > 0; }
    // Up to `most` queued pages (all for -1), shallowest first and in the
    // order they were queued, taken from the queue.
    QList<Page> takeQueued(qsizetype most = -1);

    // The URL a page in waiting needs to keep beside its normalised text:
    // none unless it carries a login (see above).
    static QUrl urlToKeep(const QUrl &url);

    int queuedTotal() const { return m_queuedTotal; }
    // Distinct pages left unread for each limit.
    int beyondDepth() const { return m_beyondDepth; }
    int beyondPages() const { return m_beyondPages; }
    const Limits &limits() const { return m_limits; }

private:
    enum State : qint8 { Queued, OverLimit };
    struct Waiting
    {
        QString normalised;
        QUrl login; // urlToKeep()
    };

    void settle(const QString &normalised, State state);

    Limits m_limits;
    // The pages settled, each with its state by its index there; those left
    // unread for their depth apart, as they may still be queued.
    TargetIndex m_settled;
    std::vector<State> m_stateOf;
    QSet<QString> m_tooDeep;
    std::map<int, std::deque<Waiting>> m_queue; // by depth
    qsizetype m_queuedNow = 0;
    int m_queuedTotal = 0;
    int m_beyondDepth = 0;
    int m_beyondPages = 0;
};
