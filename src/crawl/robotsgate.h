#pragma once

#include "crawl/crawlfrontier.h"
#include "crawl/robotsstore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CheckScheduler;

// Whether the crawl may read a page, by its site's robots.txt (RFC 9309):
// each site's file is asked for once, before its first page, and the pages
// of a site whose file has not answered yet wait here for it. The file's
// Crawl-delay paces its host from then on.
class RobotsGate
{
public:
    RobotsGate(CheckScheduler &scheduler, QByteArray productToken);

    enum class Admission {
        Read,    // the rules let the crawl read it
        Held,    // it waits for its site's robots.txt
        Refused, // the rules keep it out
    };
    // For a page in scope. Held: when the page is its site's first, the
    // file's request goes out, and *robotsJob is its job (else -1). Refused:
    // *why says why.
    Admission admit(const CrawlFrontier::Page &page, QString *why, int *robotsJob);

    // A site's robots.txt answered: the pages that waited for it, and the
    // sitemaps it names.
    struct Answered
    {
        QList<CrawlFrontier::Page> released;
        QStringList sitemaps;
        QUrl robotsUrl;
    };
    // For every job the scheduler completes: its answer when it was the gate's.
    std::optional<Answered> jobChecked(int job);

    // Pages waiting for their site's robots.txt.
    int held() const { return m_held; }
    // A site whose robots.txt could not be reached, which keeps it out.
    QStringList notes() const { return m_notes; }

private:
    struct Asked
    {
        QString origin;
        QString host; // whose requests a Crawl-delay paces
        QUrl robotsUrl;
    };

    CheckScheduler &m_scheduler;
    RobotsStore m_store;
    QHash<int, Asked> m_jobs;                             // robots.txt requests under way
    QHash<QString, QList<CrawlFrontier::Page>> m_waiting; // by origin
    int m_held = 0;
    QStringList m_notes;
};
