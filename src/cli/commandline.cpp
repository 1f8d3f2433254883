#include "cli/commandline.h"

#include "crawl/crawlscope.h"
#include "url/urlfilter.h"
#include "core/acceptcodes.h"
#include "results/cacheduration.h"
#include "results/shard.h"
#include "url/urlremaps.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <optional>

namespace {

// How an option's value is read and stored.
enum class Value {
    None,
    Count,   // a whole number
    Seconds, // fractions allowed
    Number,  // fractions allowed
    Text,
};

// Where an option may be given. A configuration file has a key for every
// long option but those only the command line has.
enum class Use {
    Once,           // a later value replaces an earlier one
    Repeatable,     // every value counts; an array in a configuration file
    CommandLineOnly // about the run itself, not a setting
};

using Found = ConfigKey::Found;

struct OptionSpec
{
    const char *longName;
    char shortName; // 0 for none
    Value value;
    Use use = Use::Once;
    Found found = Found::Free; // what a configuration file found in the current folder may set
};

constexpr OptionSpec Specs[] = {
    {"file", 'f', Value::Text, Use::Repeatable, Found::Inputs},
    {"page", 'p', Value::Text, Use::Repeatable, Found::Inputs},
    {"jobs", 'j', Value::Count},
    {"per-host", 0, Value::Count},
    {"method", 'm', Value::Text},
    {"timeout", 't', Value::Seconds},
    {"retries", 'r', Value::Count},
    {"retry-wait", 0, Value::Seconds},
    {"max-redirects", 0, Value::Count},
    {"rate-limit", 0, Value::Number},
    {"user-agent", 0, Value::Text},
    {"header", 'H', Value::Text, Use::Repeatable, Found::Headers},
    {"basic-auth", 0, Value::Text, Use::Repeatable, Found::Logins},
    {"netrc", 0, Value::None, Use::Once, Found::Logins},
    {"proxy", 0, Value::Text, Use::Once, Found::Destination},
    {"no-proxy", 0, Value::Text, Use::Once, Found::Destination},
    {"cookie-jar", 0, Value::Text, Use::Once, Found::Path},
    {"ca-file", 0, Value::Text, Use::Repeatable, Found::Trust},
    {"no-keep-alive", 0, Value::None},
    {"accept", 0, Value::Text},
    {"format", 'o', Value::Text},
    {"output", 0, Value::Text, Use::Once, Found::Path},
    {"broken-only", 0, Value::None},
    {"no-progress", 0, Value::None},
    {"dump", 0, Value::None},
    {"check-fragments", 0, Value::None},
    {"offline", 0, Value::None},
    {"root-dir", 0, Value::Text, Use::Once, Found::Path},
    {"remap", 0, Value::Text, Use::Repeatable, Found::Destination},
    // Crawling whole sites.
    {"recurse", 0, Value::None},
    {"scope", 0, Value::Text, Use::Repeatable, Found::Destination},
    {"max-depth", 0, Value::Count},
    {"max-pages", 0, Value::Count},
    {"include", 0, Value::Text, Use::Repeatable},
    {"exclude", 0, Value::Text, Use::Repeatable},
    {"ignore-robots", 0, Value::None},
    {"sitemap", 0, Value::Text, Use::Repeatable, Found::Destination},
    {"cache", 0, Value::Text, Use::Once, Found::Path},
    {"max-cache-age", 0, Value::Text},
    {"shard", 0, Value::Text},
    {"config", 0, Value::Text, Use::CommandLineOnly},
    {"no-config", 0, Value::None, Use::CommandLineOnly},
    {"help", 'h', Value::None, Use::CommandLineOnly},
    {"version", 'V', Value::None, Use::CommandLineOnly},
};

const OptionSpec *findLong(QStringView name)
{
    for (const OptionSpec &spec : Specs) {
        if (name == QLatin1StringView(spec.longName))
            return &spec;
    }
    return nullptr;
}

const OptionSpec *findShort(QChar name)
{
    for (const OptionSpec &spec : Specs) {
        if (spec.shortName != 0 && name == QLatin1Char(spec.shortName))
            return &spec;
    }
    return nullptr;
}

std::optional<int> countValue(const QString &text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// Seconds with an optional fraction ("20", "0.5"), as whole milliseconds.
std::optional<int> millisecondsValue(const QString &text, bool zeroAllowed)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 86400)
        return std::nullopt;
    const int ms = int(std::lround(seconds * 1000));
    if (ms == 0 && !zeroAllowed)
        return std::nullopt;
    return ms;
}

bool isOneLine(const QString &text)
{
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

// A header's name is an RFC 9110 token.
bool isHeaderName(QStringView name)
{
    static const QString Marks = QStringLiteral("!#$%&'*+-.^_`|~");
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !Marks.contains(c))
            return false;
    }
    return true;
}

// Stores one option's value; returns the error text, empty when it is fine.
QString apply(CommandLineOptions &options, const OptionSpec &spec, const QString &value)
{
    const QString name = QLatin1StringView(spec.longName);
    const auto badValue = [&](const QString &expected) {
        return QStringLiteral("invalid value '%1' for --%2: %3").arg(value, name, expected);
    };
    if (name == u"file") {
        options.inputs.append({InputArgument::Kind::UrlFile, value});
    } else if (name == u"page") {
        options.inputs.append({InputArgument::Kind::Page, value});
    } else if (name == u"jobs" || name == u"per-host") {
        const auto count = countValue(value, 1, 1000);
        if (!count)
            return badValue(QStringLiteral("a whole number from 1 to 1000"));
        (name == u"jobs" ? options.jobs : options.perHost) = *count;
    } else if (name == u"method") {
        if (value == u"head")
            options.methods = RunOptions::Methods::Head;
        else if (value == u"get")
            options.methods = RunOptions::Methods::Get;
        else if (value == u"head,get")
            options.methods = RunOptions::Methods::HeadThenGet;
        else
            return badValue(QStringLiteral("head, get or head,get"));
    } else if (name == u"timeout") {
        const auto ms = millisecondsValue(value, false);
        if (!ms)
            return badValue(QStringLiteral("seconds, more than 0"));
        options.timeoutMs = *ms;
    } else if (name == u"retries") {
        const auto count = countValue(value, 0, 10);
        if (!count)
            return badValue(QStringLiteral("a whole number from 0 to 10"));
        options.retries = *count;
    } else if (name == u"retry-wait") {
        const auto ms = millisecondsValue(value, true);
        if (!ms)
            return badValue(QStringLiteral("seconds, 0 or more"));
        options.retryWaitMs = *ms;
    } else if (name == u"max-redirects") {
        const auto count = countValue(value, 0, 100);
        if (!count)
            return badValue(QStringLiteral("a whole number from 0 to 100"));
        options.maxRedirects = *count;
    } else if (name == u"rate-limit") {
        bool ok = false;
        const double rate = value.toDouble(&ok);
        if (!ok || !std::isfinite(rate) || rate < 0.001 || rate > 100000)
            return badValue(QStringLiteral("requests a second, more than 0 (fractions allowed)"));
        options.rateLimit = rate;
    } else if (name == u"header") {
        const qsizetype colon = value.indexOf(u':');
        // The message never repeats the value: a header may carry a token.
        if (colon <= 0 || !isOneLine(value) || !isHeaderName(QStringView(value).first(colon)))
            return QStringLiteral("invalid value for --header: \"Name: value\" on one line");
        options.headers.append(value.toUtf8());
    } else if (name == u"basic-auth") {
        // The message never repeats the value: it holds a password.
        QString why;
        const auto rule = parseBasicAuth(value, &why);
        if (!rule)
            return QStringLiteral("invalid value for --basic-auth: %1").arg(why);
        options.logins.append(*rule);
    } else if (name == u"netrc") {
        options.netrc = true;
    } else if (name == u"proxy") {
        if (value.isEmpty() || !isOneLine(value) || value.contains(u' '))
            return QStringLiteral("invalid value for --proxy: a URL such as http://proxy.example:3128");
        options.proxy = value.toUtf8();
    } else if (name == u"no-proxy") {
        if (value.isEmpty() || !isOneLine(value))
            return badValue(QStringLiteral("host names split by commas, or *"));
        options.noProxy = value.toUtf8();
    } else if (name == u"cookie-jar") {
        if (value.isEmpty())
            return badValue(QStringLiteral("a file name"));
        options.cookieJar = value;
    } else if (name == u"user-agent") {
        // A line break would let the value add request lines of its own.
        if (value.isEmpty() || !isOneLine(value))
            return badValue(QStringLiteral("a non-empty text on one line"));
        options.userAgent = value.toUtf8();
    } else if (name == u"ca-file") {
        options.caFiles.append(value);
    } else if (name == u"format") {
        if (value == u"text")
            options.format = ReportFormat::Text;
        else if (value == u"json")
            options.format = ReportFormat::Json;
        else if (value == u"csv")
            options.format = ReportFormat::Csv;
        else if (value == u"junit")
            options.format = ReportFormat::Junit;
        else if (value == u"markdown")
            options.format = ReportFormat::Markdown;
        else if (value == u"html")
            options.format = ReportFormat::Html;
        else if (value == u"sarif")
            options.format = ReportFormat::Sarif;
        else if (value == u"jsonl")
            options.format = ReportFormat::Jsonl;
        else
            return badValue(QStringLiteral("text, json, jsonl, csv, junit, markdown, html or sarif"));
    } else if (name == u"output") {
        if (value.isEmpty())
            return badValue(QStringLiteral("a file name"));
        options.output = value;
    } else if (name == u"no-keep-alive") {
        options.keepAlive = false;
    } else if (name == u"broken-only") {
        options.brokenOnly = true;
    } else if (name == u"no-progress") {
        options.progress = false;
    } else if (name == u"dump") {
        options.dump = true;
    } else if (name == u"check-fragments") {
        options.checkFragments = true;
    } else if (name == u"offline") {
        options.offline = true;
    } else if (name == u"root-dir") {
        if (value.isEmpty())
            return badValue(QStringLiteral("a folder"));
        options.rootDir = value;
    } else if (name == u"remap") {
        UrlRemaps check;
        QString reason;
        if (!check.add(value, &reason))
            return badValue(reason);
        options.remaps.append(value);
    } else if (name == u"recurse") {
        options.recurse = true;
    } else if (name == u"scope") {
        QString why;
        if (!CrawlScope::fromPrefixes({value}, &why))
            return badValue(QStringLiteral("an absolute URL with a host, such as https://example.org/docs/"));
        options.scopes.append(value);
    } else if (name == u"max-depth") {
        const auto count = countValue(value, 0, 1000000);
        if (!count)
            return badValue(QStringLiteral("a whole number from 0 to 1000000"));
        options.maxDepth = *count;
    } else if (name == u"max-pages") {
        const auto count = countValue(value, 1, 100000000);
        if (!count)
            return badValue(QStringLiteral("a whole number from 1 to 100000000"));
        options.maxPages = *count;
    } else if (name == u"include" || name == u"exclude") {
        const bool include = name == u"include";
        QString why;
        if (!UrlFilter::fromPatterns(include ? QStringList{value} : QStringList(),
                                     include ? QStringList() : QStringList{value}, &why)) {
            const QRegularExpression pattern(value);
            return badValue(QStringLiteral("%1 at offset %2").arg(pattern.errorString()).arg(pattern.patternErrorOffset()));
        }
        (include ? options.includes : options.excludes).append(value);
    } else if (name == u"ignore-robots") {
        options.ignoreRobots = true;
    } else if (name == u"sitemap") {
        if (value.isEmpty())
            return badValue(QStringLiteral("the URL or file of a sitemap"));
        options.sitemaps.append(value);
    } else if (name == u"accept") {
        QString why;
        const auto codes = AcceptCodes::parse(value, &why);
        if (!codes)
            return why;
        options.accept = *codes;
    } else if (name == u"cache") {
        if (value.isEmpty())
            return badValue(QStringLiteral("a file name"));
        options.cacheFile = value;
    } else if (name == u"max-cache-age") {
        QString why;
        const auto seconds = parseCacheDuration(value, &why);
        if (!seconds)
            return why;
        options.maxCacheAgeSeconds = *seconds;
    } else if (name == u"shard") {
        QString why;
        const auto shard = parseShard(value, &why);
        if (!shard)
            return why;
        options.shard = *shard;
    } else if (name == u"config" || name == u"no-config") {
        // Read by configChoice() before the options are.
    } else if (name == u"help") {
        options.help = true;
    } else if (name == u"version") {
        options.version = true;
    }
    return QString();
}

// The arguments split into options with their values and inputs, in order.
struct Tokens
{
    struct Item
    {
        const OptionSpec *spec = nullptr; // none for an input
        QString value;
    };
    QList<Item> items;
    QString error;
};

Tokens tokenize(const QStringList &arguments)
{
    Tokens tokens;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            tokens.items.append({nullptr, argument});
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }

        const OptionSpec *spec = nullptr;
        std::optional<QString> value;
        QString shown;
        if (argument.startsWith(u"--")) {
            const qsizetype equals = argument.indexOf(u'=');
            const QStringView name = QStringView(argument).sliced(2, (equals < 0 ? argument.size() : equals) - 2);
            spec = findLong(name);
            shown = QStringLiteral("--") + name.toString();
            if (equals >= 0)
                value = argument.sliced(equals + 1);
        } else {
            spec = findShort(argument.at(1));
            shown = argument.left(2);
            if (argument.size() > 2)
                value = argument.sliced(2);
        }
        if (!spec) {
            tokens.error = QStringLiteral("unknown option '%1'").arg(shown);
            return tokens;
        }
        if (spec->value == Value::None) {
            if (value) {
                tokens.error = QStringLiteral("option '%1' takes no value").arg(shown);
                return tokens;
            }
        } else if (!value) {
            if (i + 1 >= arguments.size()) {
                tokens.error = QStringLiteral("option '%1' needs a value").arg(shown);
                return tokens;
            }
            value = arguments.at(++i);
        }
        tokens.items.append({spec, value.value_or(QString())});
    }
    return tokens;
}

ConfigKey::Type keyType(Value value)
{
    switch (value) {
    case Value::None:
        return ConfigKey::Type::Flag;
    case Value::Count:
        return ConfigKey::Type::Count;
    case Value::Seconds:
    case Value::Number:
        return ConfigKey::Type::Number;
    case Value::Text:
        break;
    }
    return ConfigKey::Type::Text;
}

} // namespace

QList<ConfigKey> configKeys()
{
    QList<ConfigKey> keys;
    for (const OptionSpec &spec : Specs) {
        if (spec.use != Use::CommandLineOnly)
            keys.append({QLatin1StringView(spec.longName), keyType(spec.value), spec.use == Use::Repeatable, spec.found});
    }
    return keys;
}

ConfigChoice configChoice(const QStringList &arguments)
{
    const Tokens tokens = tokenize(arguments);
    if (!tokens.error.isEmpty())
        return {};
    ConfigChoice choice{QStringLiteral("korvel-check.toml"), false};
    for (const Tokens::Item &item : tokens.items) {
        if (!item.spec)
            continue;
        const QLatin1StringView name(item.spec->longName);
        if (name == u"no-config" || name == u"help" || name == u"version")
            return {};
        if (name == u"config")
            choice = {item.value, true};
    }
    return choice;
}

ParsedCommandLine parseCommandLine(const QStringList &arguments, const QList<ConfigSetting> &config,
                                   const QString &configName)
{
    ParsedCommandLine parsed;
    CommandLineOptions &options = parsed.options;
    const Tokens tokens = tokenize(arguments);
    if (!tokens.error.isEmpty()) {
        parsed.error = tokens.error;
        return parsed;
    }

    // A key counts only where the command line leaves its option out, and
    // comes before the command line's options.
    QSet<QString> given;
    for (const Tokens::Item &item : tokens.items) {
        if (item.spec)
            given.insert(QLatin1StringView(item.spec->longName));
    }
    for (const ConfigSetting &setting : config) {
        const OptionSpec *spec = findLong(setting.key);
        if (!spec || spec->use == Use::CommandLineOnly) {
            parsed.error = QStringLiteral("%1:%2: unknown key '%3'").arg(configName).arg(setting.line).arg(setting.key);
            return parsed;
        }
        if (given.contains(setting.key))
            continue;
        for (const QString &value : setting.values) {
            const QString error = apply(options, *spec, value);
            if (!error.isEmpty()) {
                parsed.error =
                    QStringLiteral("%1:%2: key '%3': %4").arg(configName).arg(setting.line).arg(setting.key, error);
                return parsed;
            }
        }
    }

    for (const Tokens::Item &item : tokens.items) {
        if (!item.spec) {
            options.inputs.append({InputArgument::Kind::Url, item.value});
            continue;
        }
        const QString error = apply(options, *item.spec, item.value);
        if (!error.isEmpty()) {
            parsed.error = error;
            return parsed;
        }
    }
    if (options.inputs.isEmpty() && options.sitemaps.isEmpty() && !options.help && !options.version)
        parsed.error = QStringLiteral("no URL, URL file or page given");
    else if (const QString conflict = conflictingOptions(options); !conflict.isEmpty())
        parsed.error = conflict;
    return parsed;
}

QString conflictingOptions(const CommandLineOptions &options)
{
    // A crawl finds its URLs as it goes: a host's pages cannot be shared out
    // before they are known.
    if (options.shard && options.recurse)
        return QStringLiteral("--shard cannot be used with --recurse: it shares out URL lists and pages' links");
    // Without a cache there is no verdict to age: the option would do nothing.
    if (options.maxCacheAgeSeconds && options.cacheFile.isEmpty())
        return QStringLiteral("--max-cache-age given without --cache: it says how old a cached verdict may be");
    return QString();
}

QString helpText()
{
    static const char Text[] = R"help(Usage: korvel-check [OPTION]... [URL|FILE|FOLDER|GLOB|-]...
Checks every link it is given and reports which work, for scripts and CI.

Inputs (any number, in any mix; the report keeps their order):
  URL                    a URL to check, with its scheme (https://...,
                         file:///..., mailto:...)
  FILE                   an existing file, read for its links: HTML (by its
                         name .html .htm .xhtml .shtml, or by its first
                         bytes), Markdown (.md, .markdown), or any other text
                         for the http, https, ftp and file URLs written in it
  FOLDER                 every HTML and Markdown file under it; hidden files
                         and folders (.git) are left out, a symbolic link to
                         a folder is followed once
  GLOB                   a pattern with *, ? or [...] (quote it from the
                         shell); ** matches any number of folders
  -                      URLs from standard input, one per line
  Any other argument is an error: a name without a scheme is never taken for
  a host, so a mistyped file name is not asked of the network.
  -f, --file FILE        URLs from FILE, one per line ("-": standard input).
                         CR LF, CR and LF all end a line; the text ends at a
                         NUL byte; lines are cut to 4096 bytes; leading and
                         trailing blanks are dropped and blank lines skipped;
                         a line without a scheme is taken as http://
  -p, --page FILE|URL    the links of a page: a local file read as HTML
                         whatever its name, or a web page (http:// or
                         https://) fetched with GET, whose own address is
                         checked too
Links in HTML are those a browser loads or follows: a/area/link href, img and
source src and srcset, script, iframe, frame, video, audio, embed src, video
poster, object data, meta refresh, url(...) in style attributes and <style>;
<base href> is honoured; nothing in comments, scripts' text or form actions.
Markdown is read as GitHub renders it: inline and reference links, images,
autolinks and bare URLs, and the links of the HTML in it; nothing in code.
Relative links resolve against the page's address (the final one, after
redirects) or, for a local file, its folder. Links that are only a #fragment,
empty, or of another scheme (mailto:, javascript:, tel:, data:, ...) are
skipped.

Local documents and sites:
      --root-dir DIR     where a local file's root-relative links (/css/a.css)
                         point; without it they are skipped
      --remap 'REGEX REPLACEMENT'
                         rewrite the URLs REGEX matches before they are
                         checked ($1 or ${1} for a group; the first rule that
                         matches applies); may be given more than once
      --offline          check only local files; other URLs are skipped
      --check-fragments  a link's #fragment must name an id or <a name> of
                         the local HTML file, or a heading anchor (as GitHub
                         makes them) of the Markdown file, it points at; #
                         and #top always match. Each URL with its fragment is
                         a result of its own. A link to a folder means its
                         index.html. A web page is fetched once with GET for
                         its names (HTML only, up to 32 MiB; a page the crawl
                         read is not fetched again); a missing name is broken
                         with "fragment #NAME not found"
      --dump             list the links found, one a line: the URL as it
                         would be checked, a blank, where it was found; check
                         none (with --shard, only the links it checks)

Crawling whole sites:
      --recurse          from each URL argument (a start page), read every
                         HTML page within the scope with GET and check its
                         links; pages outside the scope are checked (HEAD,
                         GET fallback), not read. A start page that redirects
                         is read at its final address. Each URL is checked
                         once: reading a page is its check
      --scope PREFIX     read only the pages whose address starts with a
                         PREFIX at a path-segment boundary (/docs covers
                         /docs/x, not /docsx), judged after redirects
                         (repeatable). Default: the start page's scheme,
                         host and port and the paths under its folder
      --max-depth N      read pages up to N links from a start page (which
                         is 0); the links on the deepest ones are checked,
                         not followed (default no limit)
      --max-pages N      read at most N pages (default 100000); the crawl
                         says so on standard error when it stops there
      --exclude REGEX    skip the URLs REGEX is found in (Perl-compatible,
                         unanchored, against the normalised URL), found in
                         documents (local files' file: links too), pages
                         and sitemaps: reported skipped, never requested;
                         a redirect to one is not followed, and the link is
                         reported skipped; not URL arguments (repeatable)
      --include REGEX    never skip a URL REGEX is found in, whatever
                         --exclude says (repeatable)
      --ignore-robots    read pages robots.txt keeps out. By default the
                         robots.txt of each site in scope is read once: the
                         group of the User-Agent's product token (else *) is
                         honoured, its Crawl-delay paces that host, and a
                         page it keeps out is reported skipped. A robots.txt
                         answered 4xx (429 too) has no rules; one answered
                         5xx, or not at all (refused, reset, timeout, TLS),
                         keeps the whole site out ("robots.txt unreachable:
                         503"). A start page it keeps out is checked, not read
      --sitemap URL|FILE the URLs of a sitemap or sitemap index (XML, gzip
                         too), fetched or a local file, are start points
                         (repeatable); a value without a scheme must name a
                         file. With --recurse the sitemaps a robots.txt
                         names are read too, and without a start page or
                         --scope the scope is the sitemap's folder (a local
                         one's: the sites it lists)
URLs are compared normalised: scheme and host in lower case, no default port,
no . or .. segments, no fragment. With --recurse or --sitemap the text report
ends with a line on standard error that scripts may read:
  Pages read: N, links checked: N, broken: N, skipped: N, in S s (R requests/s)

Checking:
  -j, --jobs N           requests in flight at once (default 32)
      --per-host N       requests in flight to one host name (default 4);
                         over HTTP/2 they share one connection as streams
      --rate-limit N     at most N requests a second to one host (fractions
                         allowed: 0.5 is one every 2 s; default no limit).
                         A host that answers 429 gets at most one request per
                         its Retry-After (else per second) for the rest of
                         the run
  -m, --method M         head, get or head,get (default head,get: HEAD, and
                         GET again where a server answers HEAD with 405 or 501)
  -t, --timeout S        seconds allowed for each request, from look-up and
                         connection to the end of the answer's header (of
                         the whole page, for a page read for its links);
                         default 20, fractions allowed
  -r, --retries N        retries of a URL answered 429 or 503 (default 2).
                         The wait is the answer's Retry-After (seconds or a
                         date, at most 60 s), else the backoff below; the host
                         gets no new request while it waits
      --retry-wait S     the first backoff; each further one doubles
                         (default 1)
      --max-redirects N  redirects followed per URL (default 20), each one
                         a request of its own; a redirect back to an address
                         already visited is a loop
      --no-keep-alive    a new connection for every request (by default
                         connections stay open and serve further requests to
                         their host, and HTTP/2 carries many at once)
      --accept CODES     the answers that count as fine: status codes and
                         inclusive ranges, such as 200..299,403 (default
                         200..299); any other answer is broken

Client (HTTP/1.1, and HTTP/2 where an https server offers it; compressed
answers accepted):
      --user-agent TEXT  send "User-Agent: TEXT" (default korvel-check/VERSION)
  -H, --header "Name: value"
                         send this header with every request (repeatable).
                         Authorization and Cookie headers are not sent to
                         another host a redirect leads to
      --basic-auth USER:PASSWORD
      --basic-auth 'REGEX USER:PASSWORD'
                         log in with HTTP basic authentication, to every URL
                         or to those in which REGEX is found (repeatable; the
                         first match wins). A user:password@ in a URL logs in
                         too. Logins never follow a redirect to another host
                         and never appear in the report or in errors
      --netrc            logins from ~/.netrc for the hosts it names
      --cookie-jar FILE  cookies from FILE (Netscape format, as curl writes
                         it), if it exists, and every cookie of the run back
                         to FILE at the end. Cookies an answer sets go with
                         later requests to its host in any case
      --proxy URL        send every request through this proxy
                         (http://host:port; https URLs go through a CONNECT
                         tunnel). Without it, the environment's http_proxy,
                         https_proxy, all_proxy and no_proxy apply, as in curl
      --no-proxy LIST    hosts never proxied: names (a name covers its
                         subdomains), addresses, split by commas; * for all
      --ca-file FILE     also trust the certificate authorities in FILE (PEM);
                         HTTPS certificates are always verified

Each URL is checked once per run, however often it appears; the report lists
it once, where it first appeared. Local files are read once each, on all
cores. A URL that fails (no such host, refused,
timeout, TLS) is reported broken and the run goes on.

Output:
  -o, --format F         text (default), json, jsonl, csv, junit (for
                         machines), markdown, html or sarif (for people;
                         see below)
      --output FILE      write the report (or the --dump listing) to FILE,
                         replaced in one step when the run ends (standard
                         output by default)
      --broken-only      list only broken URLs (the summary counts all)
      --no-progress      no progress bar (one is drawn on standard error only
                         when it is a terminal)
  -h, --help             this text
  -V, --version          the program's version

Between runs and machines:
      --cache FILE       keep each checked URL's verdict and time in FILE, by
                         normalised URL, and take the fine ones of earlier
                         runs instead of asking again; broken ones are always
                         checked again. A result taken from it has the
                         detail "cached". FILE is replaced in one step at the
                         end; a damaged one is ignored with a warning and
                         written anew, and a file that is no cache is
                         ignored with a warning and left as it is
      --max-cache-age DURATION
                         how old a verdict in the cache may be to be taken:
                         a whole number and s, m, h or d (90s, 10m, 2h, 1d;
                         default 1d). Only with --cache
      --shard K/N        check only the URLs whose host falls in share K of
                         N (K from 1 to N): the 64-bit FNV-1a hash of the
                         lower-case host name, modulo N, is K-1. N runs on
                         the same inputs, K = 1 to N, check every URL once
                         and never split a host; a URL without a host (a
                         local file, a skipped link) counts as the empty
                         name. A --page is fetched by every run for its
                         links. Not with --recurse

Configuration file:
      --config FILE      read settings from FILE (TOML) instead of
                         ./korvel-check.toml, which is read when it exists
      --no-config        read no configuration file
Every other long option but --help and --version has a key of the same
name: per-host = 4, format = "csv", broken-only = true, and an array for one
that may be given more than once: page = ["a.html", "b.html"]. An option on
the command line replaces its key's value. An unknown key or a value of the
wrong type is an error (exit status 2).
The korvel-check.toml found in the current folder, not named with --config,
may be anyone's (a pull request's checkout in CI): it may not set proxy,
no-proxy, ca-file, netrc, basic-auth, remap, scope, sitemap or a Host header,
nor give page or file a URL, and the files and folders it names (page, file,
output, cache, cookie-jar, root-dir) must stay inside that folder, symbolic
links followed. --config korvel-check.toml reads it as it is.

Every format lists the URLs in input order (first appearance; jsonl in the
order their results come), with fields:
  url        the URL as checked (absolute, without its #fragment but with
             --check-fragments)
  verdict    ok (2xx or what --accept names, after redirects; a local file
             that exists),
             broken (any other answer, no answer, a missing fragment),
             skipped (not checked)
  status     the final HTTP status code; 0 when there was no answer
  category   the window program's category of that answer: "OK" (200),
             "not found" (404), "405", "other"; empty for skipped links
  final_url  the address after redirects (the url itself when none)
  time_ms    milliseconds from the first request to the verdict
  detail     why a URL is broken without an answer or why it was skipped;
             "cached" when its verdict was taken from --cache
  source     where it was first found: "argument", "stdin:LINE",
             "FILE:LINE" (a URL file), "FILE:LINE:COLUMN" (a document) or
             "URL:LINE:COLUMN" (a web page); the column counts characters
text   one line per URL: verdict, status, category, time, url, then
       "-> final_url" when redirected and "(detail)"; then the broken links
       again under each page or file that holds them, at LINE:COLUMN; then
       a summary line "N URLs: A ok, B broken, C skipped in S s"
json   {"summary": {"total", "ok", "broken", "skipped", "seconds"},
        "results": [ {the fields above, and "sources": every place it was
        found, [{"source", "line", "column"}], line and column where known} ]}
jsonl  JSON Lines: one compact object per URL, written as soon as its result
       is known, with "index" (its place among the inputs' distinct URLs,
       from 0, counted before --shard leaves any out: its place in the
       results of a json report without --shard or --broken-only) and the
       fields of json's results; no summary
csv    a header line with the field names, then one record per URL
       (RFC 4180: fields with a comma, quote or line break are quoted)
junit  one <testsuite name="korvel-check"> with a <testcase> per URL
       (name = url, classname = source); broken ones hold a <failure>,
       skipped ones <skipped>
markdown  a summary line, then the broken links as GitHub-flavoured tables,
       one under a heading per source, a row for every place a link was
       found (LINE:COLUMN, url, status, detail), for a CI job's summary or
       an issue; text from pages is escaped
html   one self-contained page (no outside resources, readable with scripts
       off): the summary, then every listed URL in a table per source, with
       links to them, check boxes that filter by verdict and sortable columns
sarif  SARIF 2.1.0 for code-scanning views: each broken link a result of the
       rule "broken-link" with a location (file, line, column) for every
       place it was found in a file or page (URLs given as arguments or on
       standard input have none)

Exit status: 0 when no link is broken, 1 when any is, 2 for bad usage, an
input that cannot be read, or a report, cache, cookie jar or standard output
that cannot be written (the reason goes to standard error, and a file not
written is left as it was). A run that finds no link exits 0 and says so on
standard error; warnings never change the exit status.

Examples:
  korvel-check --format junit --offline --check-fragments public/ > links.xml
  korvel-check README.md docs/
  korvel-check --format html --output links.html --page public/index.html
  korvel-check --format sarif --output links.sarif --page public/index.html
  korvel-check -f urls.txt --proxy http://proxy.example:3128 --no-proxy localhost
  korvel-check -H "Accept-Language: en" --basic-auth 'intranet\.example alice:s3cret' -f urls.txt
  korvel-check --cookie-jar cookies.txt --rate-limit 2 --page https://example.org/
  korvel-check --recurse --check-fragments --exclude '/archive/' https://example.org/docs/
  korvel-check --cache links.cache --max-cache-age 2h --accept 200..299,403 -f urls.txt
  korvel-check --shard 3/8 --format jsonl --output part3.jsonl -f urls.txt
)help";
    return QString::fromUtf8(Text);
}
