// The rules of korvel-check that need no network: the command line, what a
// URL or a harvested link turns into, reading answer header fields, and the
// bytes of the text and CSV report lines.
#include "transport/answerheader.h"
#include "transport/basicauth.h"
#include "transport/cookiejarfile.h"
#include "schedule/hostpacer.h"
#include "schedule/hostpolicy.h"
#include "cli/commandline.h"
#include "cli/didyoumean.h"
#include "cli/helptext.h"
#include "cli/optiontable.h"
#include "core/linktarget.h"
#include "report/csvreport.h"
#include "report/jsonlreport.h"
#include "report/jsonreport.h"
#include "report/textreport.h"
#include "report/resultlocation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using Kind = LinkTarget::Kind;
using Input = InputArgument;

Q_DECLARE_METATYPE(LinkTarget::Kind)
Q_DECLARE_METATYPE(ColourChoice)

class TstCliRules : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void commandLineErrors_data();
    void commandLineErrors();
    void movedShortOptions_data();
    void movedShortOptions();
    void closestNames_data();
    void closestNames();
    void shardWithoutCrawl();
    void optionRows_data();
    void optionRows();
    void jsonLine();
    void jsonReportInPieces_data();
    void jsonReportInPieces();
    void argumentTargets_data();
    void argumentTargets();
    void passwordLeftOut_data();
    void passwordLeftOut();
    void linkTargets_data();
    void linkTargets();
    void headerFields_data();
    void headerFields();
    void retryAfter_data();
    void retryAfter();
    void reportLines_data();
    void reportLines();
    void colour_data();
    void colour();
    void placeText_data();
    void placeText();
    void basicAuthRules_data();
    void basicAuthRules();
    void cookieFile_data();
    void cookieFile();
    void hostPacing_data();
    void hostPacing();
};

void TstCliRules::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<Input>>("inputs");
    // name=value of each setting that differs from the default, split by ";"
    QTest::addColumn<QString>("settings");

    const Input url{Input::Kind::Url, QStringLiteral("a.test")};
    QTest::newRow("defaults") << QStringList{"a.test"} << QList<Input>{url} << QString();
    QTest::newRow("inputs keep their order")
        << QStringList{"-f", "u.txt", "a.test", "--page=p.html", "-", "--file", "-"}
        << QList<Input>{{Input::Kind::UrlFile, "u.txt"}, url, {Input::Kind::Page, "p.html"}, {Input::Kind::Url, "-"},
                        {Input::Kind::UrlFile, "-"}}
        << QString();
    QTest::newRow("-- ends the options") << QStringList{"--", "--jobs"} << QList<Input>{{Input::Kind::Url, "--jobs"}}
                                         << QString();
    QTest::newRow("jobs, short and joined") << QStringList{"-j8", "a.test"} << QList<Input>{url} << "jobs=8";
    QTest::newRow("per-host") << QStringList{"--per-host", "2", "a.test"} << QList<Input>{url} << "perHost=2";
    QTest::newRow("method head") << QStringList{"-m", "head", "a.test"} << QList<Input>{url} << "methods=head";
    QTest::newRow("method get") << QStringList{"--method=get", "a.test"} << QList<Input>{url} << "methods=get";
    QTest::newRow("timeout with a fraction") << QStringList{"-t", "0.25", "a.test"} << QList<Input>{url}
                                             << "timeoutMs=250";
    QTest::newRow("no retries") << QStringList{"--retries", "0", "a.test"} << QList<Input>{url} << "retries=0";
    QTest::newRow("retry wait") << QStringList{"--retry-wait", "0", "a.test"} << QList<Input>{url} << "retryWaitMs=0";
    QTest::newRow("max redirects") << QStringList{"--max-redirects", "3", "a.test"} << QList<Input>{url}
                                   << "maxRedirects=3";
    QTest::newRow("user agent") << QStringList{"--user-agent", "bot 1", "a.test"} << QList<Input>{url}
                                << "userAgent=bot 1";
    QTest::newRow("junit") << QStringList{"--format", "junit", "a.test"} << QList<Input>{url} << "format=junit";
    QTest::newRow("-o is --output, as in curl") << QStringList{"-o", "r.xml", "a.test"} << QList<Input>{url}
                                                << "output=r.xml";
    QTest::newRow("-o joined") << QStringList{"-or.xml", "a.test"} << QList<Input>{url} << "output=r.xml";
    QTest::newRow("-r is --recurse, as in wget") << QStringList{"-r", "a.test"} << QList<Input>{url} << "recurse=1";
    QTest::newRow("broken only") << QStringList{"--broken-only", "a.test"} << QList<Input>{url} << "brokenOnly=1";
    QTest::newRow("no progress") << QStringList{"--no-progress", "a.test"} << QList<Input>{url} << "progress=0";
    QTest::newRow("verbose, short") << QStringList{"-v", "a.test"} << QList<Input>{url} << "verbose=1";
    QTest::newRow("verbose") << QStringList{"--verbose", "a.test"} << QList<Input>{url} << "verbose=1";
    QTest::newRow("all places") << QStringList{"--all-places", "a.test"} << QList<Input>{url} << "allPlaces=1";
    QTest::newRow("colour always") << QStringList{"--color", "always", "a.test"} << QList<Input>{url} << "colour=always";
    QTest::newRow("colour never") << QStringList{"--color=never", "a.test"} << QList<Input>{url} << "colour=never";
    QTest::newRow("help needs no input") << QStringList{"-h"} << QList<Input>{} << "help=1";
    QTest::newRow("rate limit with a fraction") << QStringList{"--rate-limit", "0.5", "a.test"} << QList<Input>{url}
                                                << "rateLimit=0.5";
    QTest::newRow("headers, short and long") << QStringList{"-H", "X-A: 1", "--header=X-B:2", "a.test"}
                                             << QList<Input>{url} << "headers=X-A: 1|X-B:2";
    QTest::newRow("netrc") << QStringList{"--netrc", "a.test"} << QList<Input>{url} << "netrc=1";
    QTest::newRow("proxy") << QStringList{"--proxy", "http://p.test:3128", "a.test"} << QList<Input>{url}
                           << "proxy=http://p.test:3128";
    QTest::newRow("no proxy") << QStringList{"--no-proxy", "localhost,.intra", "a.test"} << QList<Input>{url}
                              << "noProxy=localhost,.intra";
    QTest::newRow("cookie jar") << QStringList{"--cookie-jar", "c.txt", "a.test"} << QList<Input>{url}
                                << "cookieJar=c.txt";
    QTest::newRow("no keep-alive") << QStringList{"--no-keep-alive", "a.test"} << QList<Input>{url} << "keepAlive=0";
    QTest::newRow("dump") << QStringList{"--dump", "a.test"} << QList<Input>{url} << "dump=1";
    QTest::newRow("check fragments") << QStringList{"--check-fragments", "a.test"} << QList<Input>{url}
                                     << "checkFragments=1";
    QTest::newRow("offline") << QStringList{"--offline", "a.test"} << QList<Input>{url} << "offline=1";
    QTest::newRow("root dir") << QStringList{"--root-dir=public", "a.test"} << QList<Input>{url} << "rootDir=public";
    QTest::newRow("remaps, in order") << QStringList{"--remap", "^http: https:", "--remap=a b:", "a.test"}
                                      << QList<Input>{url} << "remaps=^http: https:|a b:";
    QTest::newRow("jsonl") << QStringList{"--format=jsonl", "a.test"} << QList<Input>{url} << "format=jsonl";
    QTest::newRow("accept") << QStringList{"--accept", "200..299,403", "a.test"} << QList<Input>{url}
                            << "accept=403";
    QTest::newRow("cache") << QStringList{"--cache", "links.cache", "a.test"} << QList<Input>{url}
                           << "cacheFile=links.cache";
    QTest::newRow("max cache age in minutes")
        << QStringList{"--cache", "links.cache", "--max-cache-age=10m", "a.test"} << QList<Input>{url}
        << "cacheFile=links.cache;maxCacheAgeSeconds=600";
    QTest::newRow("shard") << QStringList{"--shard", "3/8", "a.test"} << QList<Input>{url} << "shard=3/8";
    QTest::newRow("redirects warn") << QStringList{"--redirects", "warn", "a.test"} << QList<Input>{url}
                                    << "redirects=warn";
    QTest::newRow("redirects fail") << QStringList{"--redirects=fail", "a.test"} << QList<Input>{url}
                                    << "redirects=fail";
    QTest::newRow("fail on blocked") << QStringList{"--fail-on", "blocked", "a.test"} << QList<Input>{url}
                                     << "failOnBlocked=1";
}

void TstCliRules::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<Input>, inputs);
    QFETCH(QString, settings);

    const ParsedCommandLine parsed = parseCommandLine(arguments);
    QCOMPARE(parsed.error, QString());
    QCOMPARE(parsed.options.inputs, inputs);

    CommandLineOptions expected;
    for (const QString &setting : settings.split(u';')) {
        const QString name = setting.section(u'=', 0, 0);
        const QString value = setting.section(u'=', 1);
        if (name == u"jobs") expected.jobs = value.toInt();
        if (name == u"perHost") expected.perHost = value.toInt();
        if (name == u"methods") expected.methods = value == u"head" ? RunOptions::Methods::Head : RunOptions::Methods::Get;
        if (name == u"timeoutMs") expected.timeoutMs = value.toInt();
        if (name == u"retries") expected.retries = value.toInt();
        if (name == u"retryWaitMs") expected.retryWaitMs = value.toInt();
        if (name == u"maxRedirects") expected.maxRedirects = value.toInt();
        if (name == u"userAgent") expected.userAgent = value.toUtf8();
        if (name == u"format")
            expected.format = value == u"jsonl" ? ReportFormat::Jsonl : ReportFormat::Junit;
        if (name == u"output") expected.output = value;
        if (name == u"recurse") expected.recurse = true;
        if (name == u"brokenOnly") expected.brokenOnly = true;
        if (name == u"progress") expected.progress = false;
        if (name == u"verbose") expected.verbose = true;
        if (name == u"allPlaces") expected.allPlaces = true;
        if (name == u"colour") expected.colour = value == u"always" ? ColourChoice::Always : ColourChoice::Never;
        if (name == u"help") expected.help = true;
        if (name == u"rateLimit") expected.rateLimit = value.toDouble();
        if (name == u"headers") expected.headers = value.toUtf8().split('|');
        if (name == u"netrc") expected.netrc = true;
        if (name == u"proxy") expected.proxy = value.toUtf8();
        if (name == u"noProxy") expected.noProxy = value.toUtf8();
        if (name == u"cookieJar") expected.cookieJar = value;
        if (name == u"keepAlive") expected.keepAlive = false;
        if (name == u"dump") expected.dump = true;
        if (name == u"checkFragments") expected.checkFragments = true;
        if (name == u"offline") expected.offline = true;
        if (name == u"rootDir") expected.rootDir = value;
        if (name == u"remaps") expected.remaps = value.split(u'|');
        if (name == u"cacheFile") expected.cacheFile = value;
        if (name == u"maxCacheAgeSeconds") expected.maxCacheAgeSeconds = value.toLongLong();
        if (name == u"shard") expected.shard = Shard{value.section(u'/', 0, 0).toInt(), value.section(u'/', 1).toInt()};
        if (name == u"redirects") expected.redirects = value == u"warn" ? RedirectPolicy::Warn : RedirectPolicy::Fail;
        if (name == u"failOnBlocked") expected.failOnBlocked = true;
    }
    const CommandLineOptions &got = parsed.options;
    QCOMPARE(got.jobs, expected.jobs);
    QCOMPARE(got.perHost, expected.perHost);
    QCOMPARE(got.methods, expected.methods);
    QCOMPARE(got.timeoutMs, expected.timeoutMs);
    QCOMPARE(got.retries, expected.retries);
    QCOMPARE(got.retryWaitMs, expected.retryWaitMs);
    QCOMPARE(got.maxRedirects, expected.maxRedirects);
    QCOMPARE(got.userAgent, expected.userAgent);
    QCOMPARE(got.format, expected.format);
    QCOMPARE(got.output, expected.output);
    QCOMPARE(got.recurse, expected.recurse);
    QCOMPARE(got.brokenOnly, expected.brokenOnly);
    QCOMPARE(got.progress, expected.progress);
    QCOMPARE(got.verbose, expected.verbose);
    QCOMPARE(got.allPlaces, expected.allPlaces);
    QCOMPARE(got.colour, expected.colour);
    QCOMPARE(got.help, expected.help);
    QCOMPARE(got.rateLimit, expected.rateLimit);
    QCOMPARE(got.headers, expected.headers);
    QCOMPARE(got.netrc, expected.netrc);
    QCOMPARE(got.proxy, expected.proxy);
    QCOMPARE(got.noProxy, expected.noProxy);
    QCOMPARE(got.cookieJar, expected.cookieJar);
    QCOMPARE(got.keepAlive, expected.keepAlive);
    QCOMPARE(got.dump, expected.dump);
    QCOMPARE(got.checkFragments, expected.checkFragments);
    QCOMPARE(got.offline, expected.offline);
    QCOMPARE(got.rootDir, expected.rootDir);
    QCOMPARE(got.remaps, expected.remaps);
    QCOMPARE(got.cacheFile, expected.cacheFile);
    QCOMPARE(got.maxCacheAgeSeconds, expected.maxCacheAgeSeconds);
    QCOMPARE(got.redirects, expected.redirects);
    QCOMPARE(got.failOnBlocked, expected.failOnBlocked);
    QCOMPARE(got.shard.has_value(), expected.shard.has_value());
    if (got.shard) {
        QCOMPARE(got.shard->index, expected.shard->index);
        QCOMPARE(got.shard->count, expected.shard->count);
    }
    // The default accepts 2xx; the row's list adds its code.
    QCOMPARE(got.accept.has_value(), settings.startsWith(u"accept="));
    if (got.accept) {
        QVERIFY(got.accept->accepts(200));
        QVERIFY(got.accept->accepts(settings.section(u'=', 1).toInt()));
        QVERIFY(!got.accept->accepts(404));
    }
}

void TstCliRules::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown short option") << QStringList{"-x", "a"} << QStringLiteral("unknown option '-x'");
    QTest::newRow("flag with a value") << QStringList{"--broken-only=yes", "a"}
                                       << QStringLiteral("option '--broken-only' takes no value");
    QTest::newRow("jobs beyond 1000") << QStringList{"-j", "1001", "a"}
                                      << QStringLiteral("invalid value '1001' for --jobs: a whole number from 1 to 1000");
    QTest::newRow("zero timeout") << QStringList{"--timeout", "0", "a"}
                                  << QStringLiteral("invalid value '0' for --timeout: seconds, more than 0");
    QTest::newRow("negative retry wait") << QStringList{"--retry-wait=-1", "a"}
                                         << QStringLiteral("invalid value '-1' for --retry-wait: seconds, 0 or more");
    QTest::newRow("unknown method") << QStringList{"--method", "post", "a"}
                                    << QStringLiteral("invalid value 'post' for --method: head, get or head,get");
    QTest::newRow("unknown colour choice") << QStringList{"--color", "yes", "a"}
                                           << QStringLiteral("invalid value 'yes' for --color: auto, always or never");
    QTest::newRow("user agent with a line break") << QStringList{"--user-agent", "a\r\nX-Evil: 1", "a"}
                                                  << QStringLiteral("invalid value 'a\\r\\nX-Evil: 1' for --user-agent: "
                                                                    "a non-empty text on one line");
    QTest::newRow("zero rate") << QStringList{"--rate-limit", "0", "a"}
                               << QStringLiteral("invalid value '0' for --rate-limit: requests a second, more than 0 "
                                                 "(fractions allowed)");
    // A header may carry a token: the message never repeats it.
    QTest::newRow("header without a name") << QStringList{"-H", ": x", "a"}
                                           << QStringLiteral("invalid value for --header: \"Name: value\" on one line");
    QTest::newRow("header with a line break") << QStringList{"-H", "X-A: 1\r\nX-B: 2", "a"}
                                              << QStringLiteral("invalid value for --header: \"Name: value\" on one line");
    QTest::newRow("token header without its colon") << QStringList{"-H", "Authorization Bearer s3cret", "a"}
                                                    << QStringLiteral("invalid value for --header: \"Name: value\" on one line");
    // The value holds a password: the message never repeats it.
    QTest::newRow("login without a password separator") << QStringList{"--basic-auth", "alicesecret", "a"}
                                                        << QStringLiteral("invalid value for --basic-auth: a login is USER:PASSWORD");
    QTest::newRow("login with a broken pattern") << QStringList{"--basic-auth", "a[ alice:secret", "a"}
                                                 << QStringLiteral("invalid value for --basic-auth: 'a[' is no regular expression");
    QTest::newRow("proxy with a blank") << QStringList{"--proxy", "http://u:secret@p .test", "a"}
                                        << QStringLiteral("invalid value for --proxy: a URL such as http://proxy.example:3128");
    QTest::newRow("-r takes no value") << QStringList{"-r3", "a"} << QStringLiteral("option '-r' takes no value");
    QTest::newRow("no --insecure") << QStringList{"--insecure", "a"} << QStringLiteral("unknown option '--insecure'");
    // A mistyped option: the first line as ever, then the closest name.
    QTest::newRow("a letter left out") << QStringList{"--acept", "200", "a"}
                                       << QStringLiteral("unknown option '--acept'\ndid you mean '--accept'?");
    QTest::newRow("a value after '=' is no part of the name")
        << QStringList{"--acept=200", "a"} << QStringLiteral("unknown option '--acept'\ndid you mean '--accept'?");
    QTest::newRow("two letters added") << QStringList{"--recursive", "a"}
                                       << QStringLiteral("unknown option '--recursive'\ndid you mean '--recurse'?");
    QTest::newRow("two letters swapped in a short name")
        << QStringList{"--jbos", "4", "a"} << QStringLiteral("unknown option '--jbos'\ndid you mean '--jobs'?");
    QTest::newRow("the start of one name") << QStringList{"--check-frag", "a"}
                                           << QStringLiteral("unknown option '--check-frag'\ndid you mean "
                                                             "'--check-fragments'?");
    QTest::newRow("a line break in a name shown on one line") << QStringList{"--a\nb", "a"}
                                                              << QStringLiteral("unknown option '--a\\nb'");
    QTest::newRow("remap without a replacement") << QStringList{"--remap", "^http:", "a"}
                                                 << QStringLiteral("invalid value '^http:' for --remap: a regex and "
                                                                   "its replacement, separated by a blank");
    QTest::newRow("remap into a name, not a URL")
        << QStringList{"--remap", "https://example.com invalid", "a"}
        << QStringLiteral("invalid value 'https://example.com invalid' for --remap: the replacement starts with "
                          "neither a scheme (https:, file:) nor a group ($1): without a scheme a URL's start would "
                          "be taken for a host name");
    QTest::newRow("empty root dir") << QStringList{"--root-dir=", "a"}
                                    << QStringLiteral("invalid value '' for --root-dir: a folder");
    QTest::newRow("unknown format") << QStringList{"--format", "ndjson", "a"}
                                    << QStringLiteral("invalid value 'ndjson' for --format: text, json, jsonl, csv, "
                                                      "junit, markdown, html, sarif, github or codeclimate");
    QTest::newRow("accept range backwards") << QStringList{"--accept", "299..200", "a"}
                                            << QStringLiteral("--accept 299..200: \"299..200\" runs backwards");
    QTest::newRow("empty cache name") << QStringList{"--cache=", "a"}
                                      << QStringLiteral("invalid value '' for --cache: a file name");
    QTest::newRow("cache age without a unit") << QStringList{"--max-cache-age", "90", "a"}
                                              << QStringLiteral("--max-cache-age 90: expected a number and a unit (s, "
                                                                "m, h or d), such as 90s, 10m, 2h or 1d");
    QTest::newRow("shard beyond its count") << QStringList{"--shard", "4/3", "a"}
                                            << QStringLiteral("--shard 4/3: K must be from 1 to 3");
    QTest::newRow("unknown redirect policy") << QStringList{"--redirects", "error", "a"}
                                             << QStringLiteral("invalid value 'error' for --redirects: ok, warn or fail");
    QTest::newRow("fail on what is not a verdict") << QStringList{"--fail-on", "skipped", "a"}
                                                   << QStringLiteral("invalid value 'skipped' for --fail-on: blocked");
    QTest::newRow("shard from 0") << QStringList{"--shard", "0/3", "a"}
                                  << QStringLiteral("--shard 0/3: K must be from 1 to 3");
    QTest::newRow("cache age without a cache")
        << QStringList{"--max-cache-age", "2h", "a"}
        << QStringLiteral("--max-cache-age given without --cache: it says how old a cached verdict may be");
}

void TstCliRules::commandLineErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QCOMPARE(parseCommandLine(arguments).error, error);
}

void TstCliRules::movedShortOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files"); // in the working folder
    QTest::addColumn<QString>("error");     // empty: the arguments as they are now

    QTest::newRow("-o and a format's name") << QStringList{"-o", "json", "a.test"} << QStringList()
                                            << "-o now means --output; use --format json";
    QTest::newRow("-o joined to a format's name") << QStringList{"-ocsv", "a.test"} << QStringList()
                                                  << "-o now means --output; use --format csv";
    QTest::newRow("-o and a file named as a format") << QStringList{"-o", "json", "a.test"} << QStringList{"json"}
                                                     << "";
    QTest::newRow("--output and a format's name: a file") << QStringList{"--output", "json", "a.test"}
                                                          << QStringList() << "";
    QTest::newRow("-r and a count") << QStringList{"-r", "3", "a.test"} << QStringList()
                                    << "-r now means --recurse; use --retries 3";
    QTest::newRow("-r and a file named as a count") << QStringList{"-r", "3", "a.test"} << QStringList{"3"} << "";
}

// -o was --format and -r --retries: a command line written so is refused
// with the way to write it now, where it can mean nothing else.
void TstCliRules::movedShortOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(QString, error);
    QTemporaryDir dir;
    for (const QString &name : files)
        QVERIFY(QFile(dir.filePath(name)).open(QIODevice::WriteOnly));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    QDir::setCurrent(before);
    QCOMPARE(parsed.error, error);
    if (!error.isEmpty())
        return;
    const bool shortO = arguments.contains(u"-o");
    const bool longO = arguments.contains(u"--output");
    QCOMPARE(parsed.options.output, shortO || longO ? QStringLiteral("json") : QString());
    QCOMPARE(parsed.options.format, ReportFormat::Text);
    QCOMPARE(parsed.options.recurse, arguments.contains(u"-r"));
}

void TstCliRules::closestNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("closest"); // empty: none

    QTest::newRow("the start of several names: none") << "max" << "";
    QTest::newRow("the nearer of two wins over the first") << "accept-y" << "accept-x";
    QTest::newRow("of two as near, the first") << "accept-" << "accept";
    QTest::newRow("two edits in a long name") << "recursive" << "recurse";
    QTest::newRow("three edits: none") << "recursion" << "";
    QTest::newRow("one edit in a short name") << "dum" << "dump";
    QTest::newRow("two edits in a short name: none") << "jab" << "";
    QTest::newRow("a swap counts as one edit") << "dupm" << "dump";
    QTest::newRow("nothing alike") << "insecure" << "";
}

void TstCliRules::closestNames()
{
    QFETCH(QString, given);
    QFETCH(QString, closest);
    const QStringList names{"max-depth", "max-pages", "jobs", "dump", "recurse", "accept", "accept-x"};
    QCOMPARE(closestName(given, names), closest);
}

void TstCliRules::shardWithoutCrawl()
{
    // A crawl finds its URLs as it goes: they cannot be shared out by host
    // beforehand.
    CommandLineOptions options;
    options.shard = Shard{1, 2};
    QCOMPARE(conflictingOptions(options), QString());
    options.recurse = true;
    QCOMPARE(conflictingOptions(options),
             QStringLiteral("--shard cannot be used with --recurse: it shares out URL lists and pages' links"));
    options.shard.reset();
    QCOMPARE(conflictingOptions(options), QString());
}

void TstCliRules::optionRows_data()
{
    QTest::addColumn<int>("index");
    const std::span<const OptionRow> rows = optionTable();
    for (std::size_t i = 0; i < rows.size(); ++i)
        QTest::newRow(rows[i].longName) << int(i);
}

// Each row of the option table is a whole option: the command line finds it
// by its names, --help lists it with its help, and a configuration file's
// key of the same name reads its value as the command line does, unless
// only the command line has it.
void TstCliRules::optionRows()
{
    QFETCH(int, index);
    const OptionRow &row = optionTable()[index];
    const QString name = QLatin1StringView(row.longName);

    QCOMPARE(findLongOption(name), &row);
    if (row.shortName != 0)
        QCOMPARE(findShortOption(QLatin1Char(row.shortName)), &row);
    QVERIFY(row.store);
    QVERIFY(row.help && *row.help);
    QCOMPARE(row.valueName != nullptr, row.kind != ConfigKey::Type::Flag);

    // An option line as the bash completion reads it: at most six blanks in.
    const QRegularExpression line(QStringLiteral("^ {2,6}(-., )?--%1( |$)").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::MultilineOption);
    QVERIFY2(line.match(helpText()).hasMatch(), qPrintable(name));
    if (row.choices) {
        for (const QString &choice : row.choices()) {
            const QString error = parseCommandLine({QStringLiteral("--") + name, choice, QStringLiteral("a.test")}).error;
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }

    const QList<ConfigKey> keys = configKeys();
    const bool hasKey = std::any_of(keys.begin(), keys.end(), [&](const ConfigKey &key) { return key.name == name; });
    QCOMPARE(hasKey, row.use != OptionUse::CommandLineOnly);
    if (!hasKey)
        return;
    // A value the option takes, the key takes written in one of the ways
    // TOML has for it (a string, a number); one the option refuses, the key
    // refuses however it is written, and in the option's words where the
    // file itself reads well.
    const bool flag = row.kind == ConfigKey::Type::Flag;
    const QStringList values = flag ? QStringList{QString()}
                                    : QStringList{QStringLiteral("7"), QStringLiteral("0.5"), QStringLiteral("x"), QString()};
    for (const QString &value : values) {
        QStringList arguments{QStringLiteral("--") + name};
        if (!flag)
            arguments.append(value);
        const ParsedCommandLine parsed = parseCommandLine(arguments + QStringList{QStringLiteral("a.test")});
        const QString refusal = parsed.error;
        // Options at odds with each other are the whole run's, not one
        // line's of the file: the message names no line.
        const bool conflict = !refusal.isEmpty() && refusal == conflictingOptions(parsed.options);

        QList<QByteArray> forms{flag ? QByteArray("true") : '"' + value.toUtf8() + '"'};
        bool isNumber = false;
        value.toDouble(&isNumber);
        if (isNumber)
            forms.append(value.toUtf8());
        bool taken = false;
        for (QByteArray form : forms) {
            if (row.use == OptionUse::Repeatable)
                form = '[' + form + ']';
            const QString file = QStringLiteral("k.toml");
            const ConfigReading reading = readConfigText(row.longName + QByteArray(" = ") + form, file, keys);
            if (!reading.error.isEmpty())
                continue;
            const QString error = parseCommandLine({QStringLiteral("a.test")}, reading.settings, file).error;
            taken = taken || error.isEmpty();
            if (!error.isEmpty())
                QCOMPARE(error, conflict ? refusal : QStringLiteral("k.toml:1: key '%1': %2").arg(name, refusal));
        }
        QVERIFY2(taken == refusal.isEmpty(), qPrintable(QStringLiteral("'%1': %2").arg(value, refusal)));
    }
}

void TstCliRules::argumentTargets_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<LinkTarget::Kind>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("full URL") << "http://a.test/x?y=1" << Kind::Http << "http://a.test/x?y=1";
    QTest::newRow("no scheme") << "a.test/x" << Kind::Http << "http://a.test/x";
    QTest::newRow("no scheme, a port") << "localhost:8080" << Kind::Http << "http://localhost:8080/";
    QTest::newRow("no scheme, an address") << "127.0.0.1/p" << Kind::Http << "http://127.0.0.1/p";
    QTest::newRow("blanks around, capitals") << "  HTTPS://A.Test  " << Kind::Http << "https://a.test/";
    QTest::newRow("fragment and user dropped") << "http://u:p@a.test/x#top" << Kind::Http << "http://a.test/x";
    QTest::newRow("mail") << "mailto:a@b.test" << Kind::Skipped << "mailto:a@b.test";
    QTest::newRow("ftp") << "ftp://a.test/" << Kind::Skipped << "ftp://a.test/";
    QTest::newRow("local file") << "file:///tmp/x.html" << Kind::File << "file:///tmp/x.html";
    QTest::newRow("no host") << "http:///x" << Kind::Invalid << "http:///x";
}

void TstCliRules::argumentTargets()
{
    QFETCH(QString, given);
    QFETCH(LinkTarget::Kind, kind);
    QFETCH(QString, text);
    const LinkTarget target = targetFromArgument(given);
    QCOMPARE(target.kind, kind);
    QCOMPARE(target.text, text);
}

void TstCliRules::passwordLeftOut_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a login") << "http://u:secret@a.test/x" << "http://u@a.test/x";
    QTest::newRow("no URL after it") << "http://u:secret@[::1/x" << "http://u@[::1/x";
    QTest::newRow("an @ in the password") << "https://u:se@cret@a.test/" << "https://u@a.test/";
    QTest::newRow("another scheme") << "ftp://u:secret@a.test/f" << "ftp://u@a.test/f";
    QTest::newRow("scheme-relative") << "//u:secret@a.test/x" << "//u@a.test/x";
    QTest::newRow("nothing after the login") << "http://u:secret@" << "http://u@";
    QTest::newRow("an empty password") << "http://u:@a.test/" << "http://u@a.test/";
    QTest::newRow("a user alone") << "http://u@a.test/" << "http://u@a.test/";
    QTest::newRow("a port, no login") << "http://a.test:8080/p@q" << "http://a.test:8080/p@q";
    QTest::newRow("an @ in the query") << "http://a.test/?to=u:p@b" << "http://a.test/?to=u:p@b";
    QTest::newRow("backslash ends the authority") << "http://a.test\\u:p@b" << "http://a.test\\u:p@b";
    QTest::newRow("no authority") << "mailto:u:p@a.test" << "mailto:u:p@a.test";
    QTest::newRow("a path") << "docs/u:p@x.html" << "docs/u:p@x.html";
}

void TstCliRules::passwordLeftOut()
{
    QFETCH(QString, written);
    QFETCH(QString, shown);
    QCOMPARE(withoutPassword(written), shown);
    QCOMPARE(uncheckedTarget(LinkTarget::Kind::Invalid, written, QStringLiteral("invalid URL")).text, shown);
}

void TstCliRules::linkTargets_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QString>("page");
    QTest::addColumn<LinkTarget::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");

    const QString web = QStringLiteral("https://a.test/docs/page.html");
    const QString local = QStringLiteral("file:///site/docs/page.html");
    QTest::newRow("sibling") << QByteArray("b.html") << web << Kind::Http << "https://a.test/docs/b.html" << "";
    QTest::newRow("parent") << QByteArray("../up.html") << web << Kind::Http << "https://a.test/up.html" << "";
    QTest::newRow("root") << QByteArray("/r") << web << Kind::Http << "https://a.test/r" << "";
    QTest::newRow("query only") << QByteArray("?q=1") << web << Kind::Http << "https://a.test/docs/page.html?q=1" << "";
    QTest::newRow("scheme-relative") << QByteArray("//b.test/x") << web << Kind::Http << "https://b.test/x" << "";
    QTest::newRow("entity and line break") << QByteArray(" x.html?a=1&amp;\r\nb=2 ") << web << Kind::Http
                                           << "https://a.test/docs/x.html?a=1&b=2" << "";
    QTest::newRow("fragment only") << QByteArray("#s") << web << Kind::Skipped << "#s" << "fragment only";
    QTest::newRow("empty") << QByteArray("") << web << Kind::Skipped << "" << "empty link";
    QTest::newRow("javascript") << QByteArray("javascript:go()") << web << Kind::Skipped << "javascript:go()"
                                << "not a web link: javascript:";
    QTest::newRow("telephone") << QByteArray("tel:+123") << web << Kind::Skipped << "tel:+123"
                               << "not a web link: tel:";
    QTest::newRow("file link on a web page") << QByteArray("file:///etc/passwd") << web << Kind::Skipped
                                             << "file:///etc/passwd" << "local file link on a web page";
    QTest::newRow("local sibling") << QByteArray("b.html#x") << local << Kind::File << "file:///site/docs/b.html"
                                   << "";
    QTest::newRow("local root") << QByteArray("/abs.html") << local << Kind::File << "file:///abs.html" << "";
    QTest::newRow("local page, web link") << QByteArray("http://a.test") << local << Kind::Http << "http://a.test/"
                                          << "";
    QTest::newRow("local page, scheme-relative") << QByteArray("//b.test/x") << local << Kind::Http
                                                 << "http://b.test/x" << "";
}

void TstCliRules::linkTargets()
{
    QFETCH(QByteArray, link);
    QFETCH(QString, page);
    QFETCH(LinkTarget::Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    const LinkTarget target = targetFromLink(link, QUrl(page));
    QCOMPARE(target.kind, kind);
    QCOMPARE(target.text, text);
    QCOMPARE(target.detail, detail);
}

void TstCliRules::headerFields_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value"); // null: no such field

    const QByteArray header = "HTTP/1.1 301 Moved\r\nlocation:   /next  \r\nRetry-After: 5\nX: y\r\n\r\n";
    QTest::newRow("any case, blanks dropped") << header << QByteArray("Location") << QByteArray("/next");
    QTest::newRow("LF alone") << header << QByteArray("retry-after") << QByteArray("5");
    QTest::newRow("absent") << header << QByteArray("Set-Cookie") << QByteArray();
    QTest::newRow("the status line is no field") << QByteArray("Location: x 200\r\n\r\n") << QByteArray("Location")
                                                 << QByteArray();
}

void TstCliRules::headerFields()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    const std::optional<QByteArray> found = headerField(header, name);
    QCOMPARE(found.has_value(), !value.isNull());
    if (found)
        QCOMPARE(*found, value);
}

void TstCliRules::retryAfter_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("ms"); // -1: unreadable

    QTest::newRow("seconds") << QByteArray("120") << qint64(120000);
    QTest::newRow("zero") << QByteArray(" 0 ") << qint64(0);
    QTest::newRow("date ahead") << QByteArray("Sun, 06 Nov 1994 08:49:47 GMT") << qint64(10000);
    QTest::newRow("date past") << QByteArray("Sun, 06 Nov 1994 08:49:27 GMT") << qint64(0);
    QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
    QTest::newRow("words") << QByteArray("soon") << qint64(-1);
    QTest::newRow("empty") << QByteArray("") << qint64(-1);
}

void TstCliRules::retryAfter()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, ms);
    const QDateTime now(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    const std::optional<qint64> wait = retryAfterMs(value, now);
    QCOMPARE(wait.value_or(-1), ms);
}

void TstCliRules::reportLines_data()
{
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("finalUrl");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("csv");

    const int ok = int(CheckResult::Verdict::Ok);
    const int broken = int(CheckResult::Verdict::Broken);
    QTest::newRow("ok") << ok << 200 << "http://a/" << "" << QByteArray("ok      200 OK            7 ms http://a/\n")
                        << QByteArray("http://a/,ok,200,OK,http://a/,7,,argument,\r\n");
    QTest::newRow("redirected") << ok << 200 << "http://a/b" << ""
                                << QByteArray("ok      200 OK            7 ms http://a/ -> http://a/b\n")
                                << QByteArray("http://a/,ok,200,OK,http://a/b,7,,argument,\r\n");
    QTest::newRow("no answer, detail quoted in CSV")
        << broken << 0 << "http://a/" << "timed out, \"really\"\nlong"
        << QByteArray("broken    - OK            7 ms http://a/ (timed out, \"really\"\nlong)\n")
        << QByteArray("http://a/,broken,0,OK,http://a/,7,\"timed out, \"\"really\"\"\nlong\",argument,\r\n");
    QTest::newRow("skipped: dashes in the text columns")
        << int(CheckResult::Verdict::Skipped) << 0 << "" << "offline"
        << QByteArray("skipped   - -                - http://a/ (offline)\n")
        << QByteArray("http://a/,skipped,0,OK,,7,offline,argument,\r\n");
    QTest::newRow("non-ASCII detail, quoted in CSV")
        << broken << 404 << "http://a/" << "fragment #caf\u00e9, not found"
        << QByteArray("broken  404 OK            7 ms http://a/ (fragment #caf\xc3\xa9, not found)\n")
        << QByteArray("http://a/,broken,404,OK,http://a/,7,\"fragment #caf\xc3\xa9, not found\",argument,\r\n");
}

void TstCliRules::reportLines()
{
    QFETCH(int, verdict);
    QFETCH(int, status);
    QFETCH(QString, finalUrl);
    QFETCH(QString, detail);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, csv);
    CheckResult result;
    result.url = QStringLiteral("http://a/");
    result.verdict = CheckResult::Verdict(verdict);
    result.status = status;
    result.category = QStringLiteral("OK");
    result.finalUrl = finalUrl;
    result.timeMs = 7;
    result.detail = detail;
    result.source = QStringLiteral("argument");
    QCOMPARE(textLine(result), text);
    QCOMPARE(csvRecord(result), csv);
}

void TstCliRules::colour_data()
{
    QTest::addColumn<ColourChoice>("choice");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("noColor"); // NO_COLOR's value; empty: not set
    QTest::addColumn<bool>("colour");

    QTest::newRow("auto, a terminal") << ColourChoice::Auto << true << QByteArray() << true;
    QTest::newRow("auto, a pipe or file") << ColourChoice::Auto << false << QByteArray() << false;
    QTest::newRow("auto, a terminal, NO_COLOR") << ColourChoice::Auto << true << QByteArray("1") << false;
    QTest::newRow("auto, a terminal, NO_COLOR of any value") << ColourChoice::Auto << true << QByteArray("0") << false;
    QTest::newRow("always, a pipe") << ColourChoice::Always << false << QByteArray() << true;
    QTest::newRow("always goes before NO_COLOR") << ColourChoice::Always << false << QByteArray("1") << true;
    QTest::newRow("never, a terminal") << ColourChoice::Never << true << QByteArray() << false;
}

void TstCliRules::colour()
{
    QFETCH(ColourChoice, choice);
    QFETCH(bool, terminal);
    QFETCH(QByteArray, noColor);
    QFETCH(bool, colour);
    QCOMPARE(colourWanted(choice, terminal, noColor), colour);
}

void TstCliRules::placeText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    QTest::newRow("name alone") << "a.html" << 0 << 0 << "a.html";
    QTest::newRow("line") << "a.html" << 3 << 0 << "a.html:3";
    QTest::newRow("line and column") << "a.html" << 3 << 17 << "a.html:3:17";
    QTest::newRow("column without line") << "a.html" << 0 << 17 << "a.html";
    QTest::newRow("percent escapes kept") << "a%3Ab%2.html" << 3 << 17 << "a%3Ab%2.html:3:17";
    QTest::newRow("non-ASCII name") << "caf\u00e9.md" << 12 << 1 << "caf\u00e9.md:12:1";
}

void TstCliRules::placeText()
{
    QFETCH(QString, name);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, text);
    QCOMPARE((LinkSource{name, line, column}.text()), text);
    ResultLocation location;
    location.kind = ResultLocation::Kind::File;
    location.where = name;
    location.line = line;
    location.column = column;
    QCOMPARE(location.text(), text);
}

void TstCliRules::jsonLine()
{
    // One line of compact JSON, "index" first, then the json report's fields.
    CheckResult result;
    result.url = QStringLiteral("http://a/\"q\"\n");
    result.verdict = CheckResult::Verdict::Ok;
    result.status = 200;
    result.category = QStringLiteral("OK");
    result.finalUrl = result.url;
    result.detail = QStringLiteral("cached");
    result.sources = {{QStringLiteral("p.html"), 3, 7}};
    result.source = result.sources[0].text();
    result.index = 41;
    const QByteArray line = jsonlLine(result);
    QVERIFY(line.startsWith("{\"index\":41,"));
    QVERIFY(line.endsWith("}\n"));
    QCOMPARE(line.count('\n'), 1);
    QJsonObject expected = jsonResult(result);
    expected.insert(QStringLiteral("index"), 41);
    QCOMPARE(QJsonDocument::fromJson(line).object(), expected);
}

void TstCliRules::jsonReportInPieces_data()
{
    QTest::addColumn<int>("results");
    QTest::newRow("no result") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("three, with places and text to escape") << 3;
}

void TstCliRules::jsonReportInPieces()
{
    // Written as the results come, the report is the one document that
    // Qt's JSON writer makes of them all at once.
    QFETCH(int, results);
    RunSummary summary;
    summary.total = results;
    summary.ok = results;
    summary.seconds = 1.25;
    QByteArray pieces = jsonReportStart();
    QJsonArray whole;
    for (int i = 0; i < results; ++i) {
        CheckResult result;
        result.url = QStringLiteral("http://a/%1\"\u00e9\n").arg(i);
        result.verdict = CheckResult::Verdict::Ok;
        result.status = 200;
        for (int place = 0; place < i; ++place)
            result.sources.append({QStringLiteral("p%1.html").arg(place), place + 1, place ? 2 : 0});
        pieces += jsonReportEntry(result, i == 0);
        whole.append(jsonResult(result));
    }
    pieces += jsonReportEnd(summary, results > 0);
    const QJsonObject counts{{QStringLiteral("total"), results}, {QStringLiteral("ok"), results},
                             {QStringLiteral("broken"), 0},      {QStringLiteral("skipped"), 0},
                             {QStringLiteral("seconds"), 1.25}};
    const QJsonObject document{{QStringLiteral("summary"), counts}, {QStringLiteral("results"), whole}};
    QCOMPARE(pieces, QJsonDocument(document).toJson(QJsonDocument::Indented));
}

void TstCliRules::basicAuthRules_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("login"); // user:password of the rule that applies; empty: none

    QTest::newRow("no pattern: every URL") << QStringList{"alice:pw"} << "https://a.test/x" << QByteArray("alice:pw");
    QTest::newRow("the password may hold colons and blanks") << QStringList{"a.test alice:p w:1"} << "http://a.test/"
                                                             << QByteArray("alice:p w:1");
    QTest::newRow("pattern found in the URL") << QStringList{"intra\\.test/docs bob:pw"} << "http://intra.test/docs/a"
                                              << QByteArray("bob:pw");
    QTest::newRow("pattern not found") << QStringList{"intra\\.test/docs bob:pw"} << "http://intra.test/blog/"
                                       << QByteArray();
    QTest::newRow("the first match wins") << QStringList{"a\\.test one:1", "two:2"} << "http://a.test/"
                                          << QByteArray("one:1");
    QTest::newRow("later rules for the rest") << QStringList{"a\\.test one:1", "two:2"} << "http://b.test/"
                                              << QByteArray("two:2");
    QTest::newRow("a URL's own password is not matched") << QStringList{"secret x:1"} << "http://u:secret@b.test/"
                                                         << QByteArray();
}

void TstCliRules::basicAuthRules()
{
    QFETCH(QStringList, rules);
    QFETCH(QString, url);
    QFETCH(QByteArray, login);
    QList<BasicAuthRule> parsed;
    for (const QString &text : rules) {
        QString error;
        const auto rule = parseBasicAuth(text, &error);
        QVERIFY2(rule, qPrintable(error));
        parsed.append(*rule);
    }
    const BasicAuthRule *found = loginFor(parsed, QUrl(url));
    QCOMPARE(found ? found->user + ':' + found->password : QByteArray(), login);
}

void TstCliRules::cookieFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("lines");

    const QByteArray cookie = "a.test\tFALSE\t/\tFALSE\t0\tname\tvalue";
    QTest::newRow("curl's own file") << "# Netscape HTTP Cookie File\n# comment\n\n" + cookie + "\n"
                                     << QByteArrayList{cookie};
    QTest::newRow("HttpOnly prefix kept") << "#HttpOnly_" + cookie + "\r\n" << QByteArrayList{"#HttpOnly_" + cookie};
    QTest::newRow("CR LF and a last line without a break") << cookie + "\r\n" + cookie
                                                           << QByteArrayList{cookie, cookie};
    QTest::newRow("no tab: not a cookie (nor a command to curl)") << QByteArray("ALL\nFLUSH\nRELOAD\n")
                                                                  << QByteArrayList{};
    QTest::newRow("NUL and lone CR lines dropped") << cookie + QByteArray("\0x\n", 3) + "a\tb\rc\n" + cookie
                                                   << QByteArrayList{cookie};
    QTest::newRow("an over-long line dropped") << "a\t" + QByteArray(MaxCookieLineBytes, 'x') + "\n" + cookie
                                               << QByteArrayList{cookie};
}

void TstCliRules::cookieFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, lines);
    QCOMPARE(cookieFileLines(text), lines);
    // What is written reads back the same.
    QCOMPARE(cookieFileLines(cookieFileText(lines)), lines);
}

void TstCliRules::hostPacing_data()
{
    QTest::addColumn<double>("perSecond");
    QTest::addColumn<qint64>("slowDownMs"); // a 429 asked this; 0: none
    QTest::addColumn<QList<qint64>>("asks"); // times a request to the host wants to start
    QTest::addColumn<QList<qint64>>("starts");

    QTest::newRow("no limit") << 0.0 << qint64(0) << QList<qint64>{0, 0, 5} << QList<qint64>{0, 0, 5};
    QTest::newRow("4 a second") << 4.0 << qint64(0) << QList<qint64>{0, 0, 0, 600} << QList<qint64>{0, 250, 500, 750};
    QTest::newRow("one every 2 s") << 0.5 << qint64(0) << QList<qint64>{0, 100, 5000}
                                   << QList<qint64>{0, 2000, 5000};
    QTest::newRow("429 slower than the limit wins") << 4.0 << qint64(1000) << QList<qint64>{0, 0, 0}
                                                    << QList<qint64>{0, 1000, 2000};
    QTest::newRow("429 faster than the limit changes nothing") << 0.25 << qint64(1000) << QList<qint64>{0, 0}
                                                               << QList<qint64>{0, 4000};
}

void TstCliRules::hostPacing()
{
    QFETCH(double, perSecond);
    QFETCH(qint64, slowDownMs);
    QFETCH(QList<qint64>, asks);
    QFETCH(QList<qint64>, starts);
    HostSettings everyHost;
    everyHost.ratePerHost = perSecond;
    const HostPolicy policy(everyHost);
    HostPacer pacer(policy);
    QList<qint64> got;
    for (const qint64 at : asks) {
        const qint64 start = pacer.nextStart(QStringLiteral("a.test"), at);
        pacer.book(QStringLiteral("a.test"), start);
        if (slowDownMs > 0 && got.isEmpty())
            pacer.slowDown(QStringLiteral("a.test"), slowDownMs);
        got.append(start);
        // Another host is never held back.
        QCOMPARE(pacer.nextStart(QStringLiteral("b.test"), at), at);
    }
    QCOMPARE(got, starts);
}

QTEST_APPLESS_MAIN(TstCliRules)
#include "tst_clirules.moc"
