#include "cli/optiontable.h"

#include "cli/tokenfile.h"

namespace {

using Options = CommandLineOptions;
using Given = GivenValue;
using Type = ConfigKey::Type;
using Found = ConfigKey::Found;
using Use = OptionUse;
using Section = HelpSection;

constexpr OptionRow Rows[] = {
    // Inputs.
    {.longName = "file", .shortName = 'f', .kind = Type::Text, .valueName = "FILE", .use = Use::Repeatable,
     .found = Found::Inputs, .section = Section::Inputs,
     .help = "URLs from FILE, one per line (\"-\": standard input). CR LF, CR and LF all end a line; the text ends "
             "at a NUL byte; lines are cut to 4096 bytes; leading and trailing blanks are dropped and blank lines "
             "skipped; a line without a scheme is taken as http://",
     .store = [](Options &o, const Given &v) {
         o.inputs.append({InputArgument::Kind::UrlFile, v.text});
         return QString();
     }},
    {.longName = "page", .shortName = 'p', .kind = Type::Text, .valueName = "FILE|URL", .use = Use::Repeatable,
     .found = Found::Inputs, .section = Section::Inputs,
     .help = "the links of a page: a local file read as HTML whatever its name, or a web page (http:// or https://) "
             "fetched with GET, whose own address is checked too",
     .store = [](Options &o, const Given &v) {
         o.inputs.append({InputArgument::Kind::Page, v.text});
         return QString();
     }},

    // Local documents and sites.
    {.longName = "root-dir", .kind = Type::Text, .valueName = "DIR", .found = Found::Path,
     .section = Section::LocalDocuments,
     .help = "where a local file's root-relative links (/css/a.css) point; without it an HTML page's are "
             "skipped and a Markdown file's start at its git work tree's root",
     .store = [](Options &o, const Given &v) { return readFolder(v, o.rootDir); }},
    {.longName = "remap", .kind = Type::Text, .valueName = "'REGEX REPLACEMENT'", .use = Use::Repeatable,
     .found = Found::Destination, .section = Section::LocalDocuments,
     .help = "rewrite the URLs REGEX matches before they are checked ($1 or ${1} for a group; the first rule that "
             "matches applies); may be given more than once",
     .store = [](Options &o, const Given &v) { return readRemap(v, o.remaps); }},
    {.longName = "offline", .section = Section::LocalDocuments,
     .help = "check only local files; other URLs are skipped",
     .store = [](Options &o, const Given &) { return setFlag(o.offline, true); }},
    {.longName = "check-fragments", .section = Section::LocalDocuments,
     .help = "a link's #fragment must name an id or <a name> of the local HTML file, or a heading anchor (as GitHub "
             "makes them) of the Markdown file, it points at; # and #top always match. Each URL with its fragment "
             "is a result of its own. A link to a folder means its index.html. A web page is fetched once with GET "
             "for its names (HTML only, up to 32 MiB; a page the crawl read is not fetched again); a missing name "
             "is broken with \"fragment #NAME not found\"",
     .store = [](Options &o, const Given &) { return setFlag(o.checkFragments, true); }},
    {.longName = "changed-since", .kind = Type::Text, .valueName = "REF", .section = Section::LocalDocuments,
     .help = "check only the links a change since the git revision REF touched, in the current folder's work "
             "tree: on the lines added or changed since the merge base of REF and HEAD (as `git diff REF...`, with "
             "what is staged and what is not), in files git does not track, and links to a file the change deleted "
             "or (with --check-fragments) to a heading or id it removed. Documents it did not touch are not read; "
             "the links not checked are counted on standard error. An unknown REF exits 2 (a shallow checkout "
             "needs fetch-depth: 0)",
     .store = [](Options &o, const Given &v) { return readRevision(v, o.changedSince); }},
    {.longName = "no-ignore", .section = Section::LocalDocuments,
     .help = "check what git ignores too. By default a folder or glob inside a git work tree leaves out what git "
             "ignores there (.gitignore files, .git/info/exclude, the global excludes file), as git itself "
             "answers: an ignored folder such as node_modules is not gone into. A file named itself is always "
             "checked; without git, or outside a work tree, nothing is ignored",
     .store = [](Options &o, const Given &) { return setFlag(o.honourGitIgnore, false); }},
    {.longName = "exclude-path", .kind = Type::Text, .valueName = "GLOB", .use = Use::Repeatable,
     .section = Section::LocalDocuments,
     .help = "leave out the local files GLOB names, found in folders and globs or named themselves (repeatable). "
             "*, ? and [...] match within a path's part, ** any number of folders; a GLOB with no / names a file "
             "or folder at any depth (CHANGELOG.md, vendor), one with a / the path from the current folder "
             "(docs/old/**); a folder named leaves out all it holds",
     .store = [](Options &o, const Given &v) { return readPathGlob(v, o.excludePaths); }},
    {.longName = "dump", .section = Section::LocalDocuments,
     .help = "list the links found, one a line: the URL as it would be checked, a blank, where it was found; check "
             "none (with --shard, only the links it checks)",
     .store = [](Options &o, const Given &) { return setFlag(o.dump, true); }},

    // Crawling whole sites.
    {.longName = "recurse", .shortName = 'r', .section = Section::Crawling,
     .help = "from each URL argument (a start page), read every HTML page within the scope with GET and check its "
             "links; pages outside the scope are checked (HEAD, GET fallback), not read. A start page that "
             "redirects is read at its final address. Each URL is checked once: reading a page is its check. "
             "Without an http:// or https:// argument or --sitemap to start from, it is an error",
     .store = [](Options &o, const Given &) { return setFlag(o.recurse, true); }},
    {.longName = "scope", .kind = Type::Text, .valueName = "PREFIX", .use = Use::Repeatable,
     .found = Found::Destination, .section = Section::Crawling,
     .help = "read only the pages whose address starts with a PREFIX at a path-segment boundary (/docs covers "
             "/docs/x, not /docsx), judged after redirects (repeatable). Default: the start page's scheme, host "
             "and port and the paths under its folder",
     .store = [](Options &o, const Given &v) { return readScope(v, o.scopes); }},
    {.longName = "max-depth", .kind = Type::Count, .valueName = "N", .section = Section::Crawling,
     .help = "read pages up to N links from a start page (which is 0); the links on the deepest ones are checked, "
             "not followed (default no limit)",
     .store = [](Options &o, const Given &v) { return readCount(v, 0, 1000000, o.maxDepth); }},
    {.longName = "max-pages", .kind = Type::Count, .valueName = "N", .section = Section::Crawling,
     .help = "read at most N pages (default 100000); the crawl says so on standard error when it stops there",
     .store = [](Options &o, const Given &v) { return readCount(v, 1, 100000000, o.maxPages); }},
    {.longName = "exclude", .kind = Type::Text, .valueName = "REGEX", .use = Use::Repeatable,
     .section = Section::Crawling,
     .help = "skip the URLs REGEX is found in (Perl-compatible, unanchored, against the normalised URL), found in "
             "documents (local files' file: links too), pages and sitemaps: reported skipped, never requested; a "
             "redirect to one is not followed, and the link is reported skipped; not URL arguments (repeatable). "
             "The lines of a .korvel-ignore file in the current folder are such patterns too (# begins a comment)",
     .store = [](Options &o, const Given &v) { return readPattern(v, o.excludes); }},
    {.longName = "include", .kind = Type::Text, .valueName = "REGEX", .use = Use::Repeatable,
     .section = Section::Crawling,
     .help = "never skip a URL REGEX is found in, whatever --exclude says (repeatable)",
     .store = [](Options &o, const Given &v) { return readPattern(v, o.includes); }},
    {.longName = "ignore-robots", .section = Section::Crawling,
     .help = "read pages robots.txt keeps out. By default the robots.txt of each site in scope is read once: the "
             "group of the User-Agent's product token (else *) is honoured, its Crawl-delay paces that host, and a "
             "page it keeps out is reported skipped. A robots.txt answered 4xx (429 too) has no rules; one "
             "answered 5xx, or not at all (refused, reset, timeout, TLS), keeps the whole site out (\"robots.txt "
             "unreachable: 503\"). A start page it keeps out is checked, not read",
     .store = [](Options &o, const Given &) { return setFlag(o.ignoreRobots, true); }},
    {.longName = "sitemap", .kind = Type::Text, .valueName = "URL|FILE", .use = Use::Repeatable,
     .found = Found::Destination, .section = Section::Crawling,
     .help = "the URLs of a sitemap or sitemap index (XML, gzip too), fetched or a local file, are start points "
             "(repeatable); a value without a scheme must name a file. With --recurse the sitemaps a robots.txt "
             "names are read too, and without a start page or --scope the scope is the sitemap's folder (a local "
             "one's: the sites it lists)",
     .store = [](Options &o, const Given &v) { return readSitemap(v, o.sitemaps); }},

    // Checking.
    {.longName = "jobs", .shortName = 'j', .kind = Type::Count, .valueName = "N", .section = Section::Checking,
     .help = "requests in flight at once (default 32)",
     .store = [](Options &o, const Given &v) { return readCount(v, 1, 1000, o.jobs); }},
    {.longName = "per-host", .kind = Type::Count, .valueName = "N", .section = Section::Checking,
     .help = "requests in flight to one host name (default 4); over HTTP/2 they share one connection as streams",
     .store = [](Options &o, const Given &v) { return readCount(v, 1, 1000, o.perHost); }},
    {.longName = "rate-limit", .kind = Type::Number, .valueName = "N", .section = Section::Checking,
     .help = "at most N requests a second to one host (fractions allowed: 0.5 is one every 2 s; default no limit). "
             "A host that answers 429 gets at most one request per its Retry-After (else per second) for the rest "
             "of the run",
     .store = [](Options &o, const Given &v) { return readRequestRate(v, o.rateLimit); }},
    {.longName = "method", .shortName = 'm', .kind = Type::Text, .valueName = "M", .section = Section::Checking,
     .help = "(default head,get: HEAD, and GET again where a server answers HEAD with 405 or 501)",
     .choices = methodNames,
     .store = [](Options &o, const Given &v) { return readMethods(v, o.methods); }},
    {.longName = "timeout", .shortName = 't', .kind = Type::Number, .valueName = "S", .section = Section::Checking,
     .help = "seconds allowed for each request, from look-up and connection to the end of the answer's header (of "
             "the whole page, for a page read for its links); default 20, fractions allowed",
     .store = [](Options &o, const Given &v) { return readSeconds(v, false, o.timeoutMs); }},
    {.longName = "retries", .kind = Type::Count, .valueName = "N", .section = Section::Checking,
     .help = "retries of a URL answered 429 or 503 (default 2). The wait is the answer's Retry-After (seconds or a "
             "date, at most 60 s), else the backoff below; the host gets no new request while it waits",
     .store = [](Options &o, const Given &v) { return readCount(v, 0, 10, o.retries); }},
    {.longName = "retry-wait", .kind = Type::Number, .valueName = "S", .section = Section::Checking,
     .help = "the first backoff; each further one doubles (default 1)",
     .store = [](Options &o, const Given &v) { return readSeconds(v, true, o.retryWaitMs); }},
    {.longName = "recheck-delay", .kind = Type::Number, .valueName = "S", .section = Section::Checking,
     .help = "a URL that timed out, could not connect, was reset or answered 5xx or 429 (after its retries) is "
             "asked once more at the end of the run, S seconds after the rest is done (default 5), and judged by "
             "that answer; a host name that does not resolve is not. Nothing waits when nothing failed so, nor a "
             "run stopped with Ctrl-C",
     .store = [](Options &o, const Given &v) { return readSeconds(v, true, o.recheckDelayMs); }},
    {.longName = "no-recheck", .section = Section::Checking,
     .help = "judge a URL by its first answer: no second chance at the end of the run",
     .store = [](Options &o, const Given &) { return setFlag(o.recheck, false); }},
    {.longName = "max-redirects", .kind = Type::Count, .valueName = "N", .section = Section::Checking,
     .help = "redirects followed per URL (default 20), each one a request of its own; a redirect back to an "
             "address already visited is a loop",
     .store = [](Options &o, const Given &v) { return readCount(v, 0, 100, o.maxRedirects); }},
    {.longName = "no-keep-alive", .section = Section::Checking,
     .help = "a new connection for every request (by default connections stay open and serve further requests to "
             "their host, and HTTP/2 carries many at once)",
     .store = [](Options &o, const Given &) { return setFlag(o.keepAlive, false); }},
    {.longName = "accept", .kind = Type::Text, .valueName = "CODES", .section = Section::Checking,
     .help = "the answers that count as fine: status codes and inclusive ranges, such as 200..299,403 (200..=299 "
             "is the same range; default 200..299); any other answer is broken",
     .store = [](Options &o, const Given &v) { return readAcceptCodes(v, o.accept); }},

    {.longName = "redirects", .kind = Type::Text, .valueName = "POLICY", .section = Section::Checking,
     .help = "(default ok): what a permanent redirect (301, 308; every redirect a link takes being one) makes of "
             "the link. Every report gives it the warning \"permanent redirect\" and its final address, the link "
             "as it should be written; ok: the text summary counts them; warn: the text report lists them too; "
             "fail: they are broken. A 302 or 307 never warns",
     .choices = redirectNames,
     .store = [](Options &o, const Given &v) { return readRedirects(v, o.redirects); }},
    {.longName = "fail-on", .kind = Type::Text, .valueName = "KIND", .use = Use::Repeatable,
     .section = Section::Checking,
     .help = "(repeatable): fail the run (exit status 1) for these results too, not only for broken ones. "
             "blocked: the answers of a wall against robots (HTTP 999; a 403 with Cloudflare's cf-mitigated: "
             "challenge; a 429 still there after the retries; a status a host's table lists as blocked), which are "
             "reported apart and by default fail nothing",
     .choices = failOnNames,
     .store = [](Options &o, const Given &v) { return readFailOn(v, o.failOnBlocked); }},

    // Client.
    {.longName = "user-agent", .kind = Type::Text, .valueName = "TEXT", .section = Section::Client,
     .help = "send \"User-Agent: TEXT\" (default korvel-check/VERSION)",
     .store = [](Options &o, const Given &v) { return readOneLineText(v, o.userAgent); }},
    {.longName = "header", .shortName = 'H', .kind = Type::Text, .valueName = "\"Name: value\"",
     .use = Use::Repeatable, .found = Found::Headers, .section = Section::Client,
     .help = "send this header with every request (repeatable). Authorization and Cookie headers are not sent to "
             "another host a redirect leads to",
     .store = [](Options &o, const Given &v) { return readHeader(v, o.headers); }},
    {.longName = "basic-auth", .kind = Type::Text, .valueName = "USER:PASSWORD\n'REGEX USER:PASSWORD'",
     .use = Use::Repeatable, .found = Found::Logins, .section = Section::Client,
     .help = "log in with HTTP basic authentication, to every URL or to those in which REGEX is found (repeatable; "
             "the first match wins). A user:password@ in a URL logs in too. Logins never follow a redirect to "
             "another host and never appear in the report or in errors",
     .store = [](Options &o, const Given &v) { return readLogin(v, o.logins); }},
    {.longName = "netrc", .found = Found::Logins, .section = Section::Client,
     .help = "logins from ~/.netrc for the hosts it names",
     .store = [](Options &o, const Given &) { return setFlag(o.netrc, true); }},
    {.longName = "github-token-file", .kind = Type::Text, .valueName = "FILE", .found = Found::Logins,
     .section = Section::Client,
     .help = "check links to github.com repositories, files (blob) and folders (tree) through GitHub's REST API "
             "with the token in FILE (its one line), as with GITHUB_TOKEN in the environment, which it replaces: "
             "private repositories are found, and a file's #L10, #L10-L20 and Markdown headings are checked. The "
             "token goes to api.github.com only and never appears in the report or in errors. Without a token "
             "those links are checked as pages and a 404 of github.com says \"private? set GITHUB_TOKEN\"",
     .store = [](Options &o, const Given &v) { return readTokenFile(v, o.githubToken); }},
    {.longName = "cookie-jar", .kind = Type::Text, .valueName = "FILE", .found = Found::Path,
     .section = Section::Client,
     .help = "cookies from FILE (Netscape format, as curl writes it), if it exists, and every cookie of the run "
             "back to FILE at the end. Cookies an answer sets go with later requests to its host in any case",
     .store = [](Options &o, const Given &v) { return readFileName(v, o.cookieJar); }},
    {.longName = "proxy", .kind = Type::Text, .valueName = "URL", .found = Found::Destination,
     .section = Section::Client,
     .help = "send every request through this proxy (http://host:port; https URLs go through a CONNECT tunnel). "
             "Without it, the environment's http_proxy, https_proxy, all_proxy and no_proxy apply, as in curl",
     .store = [](Options &o, const Given &v) { return readProxy(v, o.proxy); }},
    {.longName = "no-proxy", .kind = Type::Text, .valueName = "LIST", .found = Found::Destination,
     .section = Section::Client,
     .help = "hosts never proxied: names (a name covers its subdomains), addresses, split by commas; * for all",
     .store = [](Options &o, const Given &v) { return readHostList(v, o.noProxy); }},
    {.longName = "ca-file", .kind = Type::Text, .valueName = "FILE", .use = Use::Repeatable, .found = Found::Trust,
     .section = Section::Client,
     .help = "also trust the certificate authorities in FILE (PEM); HTTPS certificates are always verified",
     .store = [](Options &o, const Given &v) {
         o.caFiles.append(v.text);
         return QString();
     }},

    // Output.
    {.longName = "format", .kind = Type::Text, .valueName = "F", .section = Section::Output,
     .help = "(default text); json, jsonl and csv are for machines, text, markdown and html for people, junit, "
             "sarif, github and codeclimate for CI systems (see below)",
     .choices = formatNames,
     .store = [](Options &o, const Given &v) { return readFormat(v, o.format); }},
    {.longName = "output", .shortName = 'o', .kind = Type::Text, .valueName = "FILE", .found = Found::Path, .section = Section::Output,
     .help = "write the report (or the --dump listing) to FILE, replaced in one step when the run ends (standard "
             "output by default)",
     .store = [](Options &o, const Given &v) { return readFileName(v, o.output); }},
    {.longName = "fix", .kind = Type::Text, .valueName = "=diff", .optionalValue = true,
     .use = Use::CommandLineOnly, .section = Section::Output,
     .help = "mend the links in the Markdown and HTML files of the inputs that hold them: a link every redirect "
             "moved for good (301, 308) to an address beyond a site's root is rewritten to that address, a missing "
             "fragment or file with one close match (at most two edits, and a third of its name, away) to that "
             "name; only the link's bytes change, each file replaced in one step with its mode, never one reached "
             "through a symbolic link or outside the inputs, nor one changed during the run. --fix=diff changes "
             "nothing and prints the unified diff on standard output (for git apply or patch -p1), the report then "
             "going to standard error unless --output names a file. The report and the exit status are those of "
             "the links as they were found",
     .store = [](Options &o, const Given &v) {
         if (!v.text.isEmpty() && v.text != u"diff")
             return v.refuse(QStringLiteral("nothing (--fix) or diff (--fix=diff)"));
         o.fix = v.text.isEmpty() ? Options::Fix::Write : Options::Fix::Diff;
         return QString();
     }},
    {.longName = "broken-only", .section = Section::Output,
     .help = "list only broken URLs (the summary counts all); the text report lists no other anyway, but the "
             "blocked ones, the permanent redirects with --redirects warn, and every URL with --verbose",
     .store = [](Options &o, const Given &) { return setFlag(o.brokenOnly, true); }},
    {.longName = "verbose", .shortName = 'v', .section = Section::Output,
     .help = "text: also a line for every URL as its result comes (verdict, status, category, time, URL), before "
             "the broken ones by page",
     .store = [](Options &o, const Given &) { return setFlag(o.verbose, true); }},
    {.longName = "all-places", .section = Section::Output,
     .help = "list every place of a URL broken on many pages (by default its first 3 and how many more)",
     .store = [](Options &o, const Given &) { return setFlag(o.allPlaces, true); }},
    {.longName = "color", .kind = Type::Text, .valueName = "WHEN", .section = Section::Output,
     .help = "(default auto): colours in the text report and the summary; auto colours only a terminal, and none "
             "while NO_COLOR is set",
     .choices = colourNames,
     .store = [](Options &o, const Given &v) { return readColour(v, o.colour); }},
    {.longName = "no-progress", .section = Section::Output,
     .help = "no progress bar (one is drawn on standard error only when it is a terminal)",
     .store = [](Options &o, const Given &) { return setFlag(o.progress, false); }},
    {.longName = "help", .shortName = 'h', .use = Use::CommandLineOnly, .section = Section::Output,
     .help = "this text",
     .store = [](Options &o, const Given &) { return setFlag(o.help, true); }},
    {.longName = "version", .shortName = 'V', .use = Use::CommandLineOnly, .section = Section::Output,
     .help = "the program's version",
     .store = [](Options &o, const Given &) { return setFlag(o.version, true); }},

    // Between runs and machines.
    {.longName = "cache", .kind = Type::Text, .valueName = "FILE", .found = Found::Path,
     .section = Section::BetweenRuns,
     .help = "keep each checked URL's verdict and time in FILE, by normalised URL, and take the fine ones of "
             "earlier runs instead of asking again; broken ones are always checked again. A result taken from it "
             "has the detail \"cached\". FILE is replaced in one step at the end; a damaged one is ignored with a "
             "warning and written anew, and a file that is no cache is ignored with a warning and left as it is",
     .store = [](Options &o, const Given &v) { return readFileName(v, o.cacheFile); }},
    {.longName = "max-cache-age", .kind = Type::Text, .valueName = "DURATION", .section = Section::BetweenRuns,
     .help = "how old a verdict in the cache may be to be taken: a whole number and s, m, h or d (90s, 10m, 2h, "
             "1d; default 1d). Only with --cache",
     .store = [](Options &o, const Given &v) { return readCacheAge(v, o.maxCacheAgeSeconds); }},
    {.longName = "fail-after", .kind = Type::Count, .valueName = "N", .section = Section::BetweenRuns,
     .help = "a URL that timed out, could not connect or was answered 5xx or 429 (after its second chance) is "
             "broken only once it has failed so in N runs in a row (default 1), kept in the cache; before that it "
             "is ok with the warning flaky. Any other failure (a 404) is broken at once, and a fine answer starts "
             "the count again. A URL's history of failures is kept 30 days, whatever --max-cache-age says, and "
             "the report says since when it fails. Only with --cache",
     .store = [](Options &o, const Given &v) { return readCount(v, 1, 1000, o.failAfter); }},
    {.longName = "shard", .kind = Type::Text, .valueName = "K/N", .section = Section::BetweenRuns,
     .help = "check only the URLs whose host falls in share K of N (K from 1 to N): the 64-bit FNV-1a hash of the "
             "lower-case host name, modulo N, is K-1. N runs on the same inputs, K = 1 to N, check every URL once "
             "and never split a host; a URL without a host (a local file, a skipped link) counts as the empty "
             "name. A --page is fetched by every run for its links. Not with --recurse",
     .store = [](Options &o, const Given &v) { return readShard(v, o.shard); }},

    // Configuration file: read before the other options are (configChoice()).
    {.longName = "config", .kind = Type::Text, .valueName = "FILE", .use = Use::CommandLineOnly,
     .section = Section::Configuration,
     .help = "read settings from FILE (TOML) instead of ./korvel-check.toml, which is read when it exists",
     .store = [](Options &o, const Given &v) {
         o.configFile = v.text;
         return QString();
     }},
    {.longName = "no-config", .use = Use::CommandLineOnly, .section = Section::Configuration,
     .help = "read no configuration file",
     .store = [](Options &o, const Given &) { return setFlag(o.noConfig, true); }},
};

} // namespace

std::span<const OptionRow> optionTable()
{
    return Rows;
}

const OptionRow *findLongOption(QStringView name)
{
    for (const OptionRow &row : Rows) {
        if (name == QLatin1StringView(row.longName))
            return &row;
    }
    return nullptr;
}

const OptionRow *findShortOption(QChar name)
{
    for (const OptionRow &row : Rows) {
        if (row.shortName != 0 && name == QLatin1Char(row.shortName))
            return &row;
    }
    return nullptr;
}
