#pragma once

#include "core/acceptcodes.h"
#include "core/redirectpolicy.h"
#include "inputs/inputargument.h"
#include "core/resultneeds.h"
#include "transport/basicauth.h"
#include "results/cacheduration.h"
#include "results/shard.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What one run of korvel-check's engine is told: its inputs, how URLs are
// checked, how local documents and sites are read, what is kept between runs,
// and what the report needs of the results. How the report is written is
// not the engine's to know.
struct RunOptions
{
    enum class Methods { Head, Get, HeadThenGet };

    using Input = InputArgument;

    QList<Input> inputs;
    int jobs = 32;
    int perHost = 4;
    Methods methods = Methods::HeadThenGet;
    int timeoutMs = 20000;
    int retries = 2;
    int retryWaitMs = 1000; // the first backoff; each further one doubles
    int maxRedirects = 20;
    // The second chance: a URL that failed in a way that may pass later
    // (a timeout, a connection failure, 5xx, 429) is asked once more at the
    // end of the run, after this pause, before it is judged.
    bool recheck = true;
    int recheckDelayMs = 5000;
    double rateLimit = 0;   // requests a second to one host; 0: no limit
    QByteArray userAgent;   // empty: no User-Agent line is sent
    QByteArrayList headers; // "Name: value", sent with every request
    QList<BasicAuthRule> logins;
    bool netrc = false;     // logins from ~/.netrc
    QByteArray proxy;       // empty: the environment's, as curl reads it
    QByteArray noProxy;     // empty: the environment's no_proxy
    QString cookieJar;      // read at the start (if it exists), written at the end
    QStringList caFiles;    // extra certificate authorities to trust
    bool keepAlive = true;  // false: a new connection for every request
    // GitHub links are checked through GitHub's API with this token, which
    // goes to the API's host only; empty: none, they are checked as pages.
    QByteArray githubToken;
    std::optional<AcceptCodes> accept; // the answers that count as fine; none: 200..299
    RedirectPolicy redirects = RedirectPolicy::Ok; // what a permanent redirect makes of a link
    // A host's own settings (a [hosts."NAME"] table of the configuration
    // file): each one given takes the place of the run's for the hosts its
    // pattern names, the most specific pattern of a host winning.
    struct HostTable
    {
        QString pattern; // "github.com", or "*.example.org" for every host under it (HostPolicy::patternOf())
        std::optional<int> perHost;
        std::optional<double> rateLimit;
        std::optional<int> timeoutMs;
        std::optional<int> retries;
        std::optional<int> maxRedirects;
        std::optional<Methods> methods;
        QByteArray userAgent;   // empty: the run's
        QByteArrayList headers; // in place of the run's of the same names
        std::optional<QList<BasicAuthRule>> logins; // in place of the run's
        std::optional<AcceptCodes> accept;
        QList<int> blocked;     // the status codes of the host's wall against bots
    };
    QList<HostTable> hosts;
    // Local documents and sites.
    bool dump = false;           // list the links found, check none
    bool checkFragments = false; // a URL's #fragment is checked, in local files
    bool offline = false;        // only local targets are checked
    QString rootDir;             // where root-relative links of local files point
    QStringList remaps;          // "REGEX REPLACEMENT" rules, in order
    QString changedSince;        // a git revision: only the links a change since it touched; empty: all
    bool honourGitIgnore = true; // folders and globs leave out what git ignores
    QStringList excludePaths;    // --exclude-path globs: local files left out
    // Between runs and machines.
    QString cacheFile;           // verdicts kept between runs; empty: none
    std::optional<qint64> maxCacheAgeSeconds; // how old a reused verdict may be; none: the default
    // With the cache: a URL failing in a way that may pass later is broken
    // only once it has failed so in this many runs in a row, flaky before.
    int failAfter = 1;
    std::optional<Shard> shard;  // only the URLs of this share of the hosts; none: all
    ResultNeeds needs;           // what the report needs of the results (its writer says)

    // Crawling whole sites.
    bool recurse = false;    // read the pages in scope from each URL argument (a start URL)
    QStringList scopes;      // --scope prefixes; empty: each start URL's folder
    int maxDepth = -1;       // pages read up to this depth; -1: no limit
    int maxPages = 100000;   // pages read, at most
    QStringList includes;    // --include patterns: a URL they match is not excluded
    QStringList excludes;    // --exclude patterns: a URL they match is skipped
    bool ignoreRobots = false;
    QStringList sitemaps;    // --sitemap URLs: their URLs are start points
};
