#pragma once

#include "checkoptions.h"
#include "checkresult.h"
#include "linktarget.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class CheckScheduler;
class LineBuffer;

// One run of korvel-check: reads the inputs, fetches the web pages whose
// links are wanted, checks every distinct URL once and reports each in input
// order (where it first appeared), as soon as it and all before it are done.
class CheckRun : public QObject
{
    Q_OBJECT

public:
    // The most of a web page that is read for its links.
    static constexpr qsizetype PageBodyLimit = 32 * 1024 * 1024;

    explicit CheckRun(const CheckOptions &options, QObject *parent = nullptr);
    ~CheckRun() override;

    // Reads what needs no network: URL files, standard input and local pages.
    // False, with the user's message, when one cannot be read.
    bool prepare(QString *error);

    // Fetches the web pages, then checks everything. resultReady() comes for
    // every URL in input order, then finished() once.
    void start();

    // For a progress display: URLs known so far, reported, broken.
    int knownCount() const;
    int reportedCount() const { return m_reported; }
    int brokenCount() const { return m_broken; }
    double elapsedSeconds() const { return m_clock.elapsed() / 1000.0; }
    // Why the cookie jar could not be written at the end; empty when it was.
    const QString &cookieJarError() const { return m_cookieJarError; }

signals:
    void resultReady(const CheckResult &result);
    void finished();

private:
    struct Item
    {
        LinkTarget target;
        QString source;
    };
    // The URLs one input gave, in order. A web page's links arrive once the
    // page has been fetched.
    struct Segment
    {
        QList<Item> items;
        bool webPage = false; // items[0] is the page; its links follow
        int pageJob = -1;
        QString pageSource; // how its links' source is shown
    };
    struct Entry
    {
        Item item;
        bool done = false;
        CheckResult result;
    };

    void addLines(const LineBuffer &lines, const QString &sourceName, Segment &segment);
    bool readStandardInput(QByteArray *bytes, QString *error);
    bool readCookieJar(QString *error);
    void writeCookieJar();
    void jobChecked(int job);
    void expandPage(Segment &segment);
    void buildEntries();
    void settle(int entry);
    void report();

    CheckOptions m_options;
    CheckScheduler *m_scheduler = nullptr;
    QList<Segment> m_segments;
    int m_pagesLeft = 0;
    bool m_entriesBuilt = false;
    QList<Entry> m_entries;
    QHash<QString, int> m_jobByKey;
    QHash<int, int> m_entryByJob;
    int m_reported = 0;
    int m_broken = 0;
    bool m_finished = false;
    bool m_stdinRead = false;
    QByteArray m_stdin;
    QElapsedTimer m_clock;
    QString m_cookieJarError;
};
