#include "cli/helptext.h"

#include "cli/optiontable.h"

#include <QStringList>

namespace {

// No line of an option's help, or of a paragraph the table makes, is wider:
// an 80-column terminal never wraps one.
constexpr int Width = 79;
// Where the help of an option starts, right of its name and value.
constexpr int HelpColumn = 25;

// The parts of --help that are no option's: they stand between the
// sections of options, as written.

// How korvel-check is called.
constexpr char Usage[] = R"help(Usage: korvel-check [OPTION]... [URL|FILE|FOLDER|GLOB|-]...
Checks every link it is given and reports which work, for people, scripts
and CI.
)help";

// The jobs people most often start with, before the reference: what each
// does is said below its command, never on a line that starts with a dash
// (those are the options the bash completion reads).
constexpr char CommonJobs[] = R"help(Common jobs:
  korvel-check .
      checks a repository's Markdown and HTML from its root: links to files,
      folders and the web (with --check-fragments, #heading links too)
  korvel-check --root-dir public --offline --check-fragments public/
      checks a built site's folder offline; /css/site.css is in public/
  korvel-check --recurse --check-fragments https://staging.example.org/
      crawls a staging site: reads every page under the start, checks its links
  korvel-check --format github .
      in GitHub Actions: annotates the broken links on a pull request's lines
  korvel-check --format sarif --output links.sarif .
      for code scanning's alerts, uploaded by github/codeql-action/upload-sarif
  korvel-check --format codeclimate --output gl-code-quality.json .
      in GitLab CI: a merge request's Code Quality report
      (artifacts: reports: codequality: gl-code-quality.json)
  korvel-check --format junit --output links.xml .
      test results for GitLab CI (reports: junit) or any CI that reads JUnit
Exit status 0 when no link is broken, 1 when one is, 2 for bad usage or an
error (an input or a report that cannot be read or written). The text
report, for people, lists the broken links under each file or page, at
LINE:COLUMN, and a summary on standard error.
)help";

// The inputs, before the options that give more of them.
constexpr char InputsText[] = R"help(  URL                    a URL to check, with its scheme (https://...,
                         file:///..., mailto:...)
  FILE                   an existing file, read for its links: HTML (by its
                         name .html .htm .xhtml .shtml, or by its first
                         bytes), Markdown (.md, .markdown), or any other text
                         for the http, https, ftp and file URLs written in it
  FOLDER                 every HTML and Markdown file under it; hidden files
                         and folders (.git) are left out, a symbolic link to
                         a folder is followed once; inside a git work tree,
                         what git ignores is left out (--no-ignore)
  GLOB                   a pattern with *, ? or [...] (quote it from the
                         shell); ** matches any number of folders; what git
                         ignores is left out, as in a folder
  -                      URLs from standard input, one per line
  Any other argument is an error: a name without a scheme is never taken for
  a host, so a mistyped file name is not asked of the network. A folder or
  glob that gives no document is an error too, beside others that give some.
)help";

// Which links of a document are read.
constexpr char LinkRules[] = R"help(Links in HTML are those a browser loads or follows: a/area/link href, img and
source src and srcset, script, iframe, frame, video, audio, embed src, video
poster, object data, meta refresh, url(...) in style attributes and <style>;
<base href> is honoured; nothing in comments, scripts' text or form actions.
Markdown is read as GitHub renders it: inline and reference links, images,
autolinks and bare URLs, and the links of the HTML in it; nothing in code.
Relative links resolve against the page's address (the final one, after
redirects) or, for a local file, its folder. Links that are only a #fragment,
empty, or of another scheme (mailto:, javascript:, tel:, data:, ...) are
skipped. So are, with why, the links a document asks not to check: from
<!-- korvel-check-disable --> to <!-- korvel-check-enable --> (or the end),
on the line after <!-- korvel-check-disable-next-line -->, and in an element
with a data-korvel-ignore attribute and all it holds (in Markdown, around
its Markdown too).
)help";

// How URLs are compared, and a crawl's last line.
constexpr char NormalisedUrls[] = R"help(URLs are compared normalised: scheme and host in lower case, no default port,
no . or .. segments, no fragment. With --recurse or --sitemap the text
report's summary on standard error ends with a line that scripts may read:
  Pages read: N, links checked: N, broken: N, skipped: N, in S s (R requests/s)
)help";

// What a run checks once.
constexpr char CheckedOnce[] = R"help(Each URL is checked once per run, however often it appears; the report lists
it once, where it first appeared. Local files are read once each, on all
cores. A URL that fails (no such host, refused, timeout, TLS) is reported
broken and the run goes on.
)help";

// The report's fields and formats.
constexpr char ReportFields[] = R"help(Every format but those for CI systems (below) lists the URLs in input order
(first appearance; jsonl in the order their results come; text only the
broken ones, by page, unless --verbose), with fields:
  url        the URL as checked (absolute, without its #fragment but with
             --check-fragments)
  verdict    ok (2xx or what --accept names, after redirects; a local file
             that exists),
             broken (any other answer, no answer, a missing fragment),
             skipped (not checked),
             blocked (a wall against robots: HTTP 999, a 403 with
             cf-mitigated: challenge, a 429 after the retries, a status
             a host's table lists as blocked; fails the run only with
             --fail-on blocked)
  status     the final HTTP status code; 0 when there was no answer
  category   the window program's category of that answer: "OK" (200),
             "not found" (404), "405", "other"; empty for skipped links
  final_url  the address after redirects (the url itself when none)
  time_ms    milliseconds from the first request to the verdict
  detail     why a URL is broken without an answer or why it was skipped;
             "cached" when its verdict was taken from --cache
  warnings   beside the verdict: "permanent redirect" (every redirect a
             301 or 308: the link should name its final_url); csv joins
             them with "; "
  source     where it was first found: "argument", "stdin:LINE",
             "FILE:LINE" (a URL file), "FILE:LINE:COLUMN" (a document) or
             "URL:LINE:COLUMN" (a web page); the column counts characters
  warnings   what is worth knowing beyond the verdict: "flaky" (failing,
             not yet in the runs --fail-after asks for); a JSON array, in
             CSV the names joined by ";"
  failing_since  json: with --cache, for a URL that failed in an earlier
             run too, when its failures in a row began
             (2027-01-02T10:00:00Z)
text   for people: the broken links under each page or file that holds
       them, in line order, "LINE:COLUMN LINK (why)", the link as written
       and "-> URL" where it resolved to another; a URL broken on more than 3
       pages once, "URL (why), on N pages", with its first 3 places (all
       with --all-places); links to fragments of a broken page count as its.
       With --verbose first a line per URL as its result comes: verdict,
       status, category, time, url, then "-> final_url" when redirected and
       "(detail)". The blocked links follow under a heading of their own,
       and with --redirects warn the permanent redirects with their final
       addresses. The summary goes to standard error: "error: N broken URLs:
       REASON ×N, ..." (404, could not resolve host, timeout, ...) when any
       is, "warning: N blocked URLs ..." and "note: N permanent redirects"
       when any are, then "N URLs in S s: A ok, B broken, C skipped" (", D
       blocked" when any is) or a crawl's line.
       Colours only on a terminal (--color; NO_COLOR is honoured)
json   {"summary": {"total", "ok", "broken", "skipped", "seconds", and
        "blocked", "permanent_redirects" where there are any},
        "results": [ {the fields above, and "sources": every place it was
        found, [{"source", "line", "column"}], line and column where known} ]}
jsonl  JSON Lines: one compact object per URL, written as soon as its result
       is known, with "index" (its place among the inputs' distinct URLs,
       from 0, counted before --shard leaves any out: its place in the
       results of a json report without --shard or --broken-only) and the
       fields of json's results; no summary
csv    a header line with the field names, then one record per URL
       (RFC 4180: fields with a comma, quote or line break are quoted)
junit  a <testsuite> per file (its path from the current folder), page,
       "command line" or "stdin"; in it a <testcase> per broken link, named
       by the link as written, whose <failure> lists its places
       (FILE:LINE:COLUMN: what failed and why), or one passing case when no
       link in it is broken
markdown  a summary line, then a GitHub-flavoured table of the broken links,
       a row per fault (url, status, detail, and the pages it is on with its
       first three places, every one with --all-places; the links to
       fragments of a missing page are the page's row), for a CI job's
       summary or an issue; text from pages is escaped; kept under 1 MiB,
       with a last line that says what was left out when rows do not fit
html   one self-contained page (no outside resources, readable with scripts
       off) that opens on the summary and the broken links, a row per fault
       as markdown's, its other places a click away; the skipped and the ok
       URLs a click away too, a row per page with where it was first found;
       sortable columns
The formats for CI systems name a file by its path from the root of the git
work tree that holds the current folder (else from the current folder),
one finding per place of a broken link, the most important first; then of
a blocked link (a warning; in junit a skipped case) and of a permanent
redirect (a note, with its final address):
sarif  SARIF 2.1.0 for code scanning: a result of the rule "broken-link" per
       place, at its file, line and column (uriBaseId %SRCROOT%), with
       partialFingerprints that survive lines moving; a web page's, an
       argument's or standard input's place is named in the message, with no
       location; at most 25,000 results, the run's properties count the rest
github GitHub Actions workflow commands: "::error file=,line=,col=::" for the
       first ten places (what a step shows), the rest as plain lines, a
       notice that counts them, then the summary line
codeclimate  GitLab's Code Quality report: an issue per place in a file of
       the repository (description, check_name, fingerprint, severity major,
       location.path, location.lines.begin); other places are left out
)help";

// What the exit status says.
constexpr char ExitStatus[] = R"help(Exit status: 0 when no link is broken, 1 when any is (or is blocked, with
--fail-on blocked), 2 for bad usage, an
input that cannot be read, or a report, cache, cookie jar or standard output
that cannot be written (the reason goes to standard error, and a file not
written is left as it was). A run that finds no link exits 0 and says so on
standard error; warnings never change the exit status. SIGINT (Ctrl-C) or
SIGTERM stops the run: the requests under way get 2 s, then the URLs checked
by then are reported (the report says it was interrupted; csv only by the
status) and the cache and cookie jar written, and it exits 130 or 143; a
second signal, or one while the inputs are read, ends it at once, writing
nothing.
)help";

// More runs, for the options above. A command's continued lines are indented
// deeper than an option's, so the bash completion never takes one for it.
constexpr char Examples[] = R"help(More examples:
  korvel-check --format junit --offline --check-fragments public/ > links.xml
  korvel-check README.md docs/
  korvel-check --format html --output links.html --page public/index.html
  korvel-check --format sarif --output links.sarif --page public/index.html
  korvel-check --format github --check-fragments docs/ README.md
  korvel-check -f urls.txt --proxy http://proxy.example:3128 \
        --no-proxy localhost
  korvel-check -H "Accept-Language: en" \
        --basic-auth 'intranet\.example alice:s3cret' -f urls.txt
  korvel-check --cookie-jar cookies.txt --rate-limit 2 \
        --page https://example.org/
  korvel-check --recurse --check-fragments --exclude '/archive/' \
        https://example.org/docs/
  korvel-check --cache links.cache --max-cache-age 2h --accept 200..299,403 \
        -f urls.txt
  korvel-check --cache links.cache --fail-after 3 --recheck-delay 30 \
        -f urls.txt
  korvel-check --shard 3/8 --format jsonl --output part3.jsonl -f urls.txt
)help";

// The words of text in lines of at most Width columns, each indent blanks in;
// a word longer than a line has one of its own.
QStringList wrapped(const QString &text, int indent)
{
    const QString margin(indent, u' ');
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > Width) {
            lines.append(margin + line);
            line.clear();
        }
        if (!line.isEmpty())
            line += u' ';
        line += word;
    }
    if (!line.isEmpty())
        lines.append(margin + line);
    return lines;
}

QString paragraph(const QString &text)
{
    return wrapped(text, 0).join(u'\n') + u'\n';
}

// An option's lines: "  -j, --jobs N           requests in flight ...". The
// bash completion reads them: an option line is indented at most six blanks,
// two or more blanks end its name and value, and its help's wrapped lines
// are indented deeper.
QString optionEntry(const OptionRow &row)
{
    const QString names = (row.shortName != 0 ? QStringLiteral("  -%1, ").arg(QLatin1Char(row.shortName))
                                              : QStringLiteral("      "))
        + QStringLiteral("--") + QLatin1StringView(row.longName);
    QStringList terms;
    if (row.optionalValue) {
        terms = {names, names + QString::fromUtf8(row.valueName)};
    } else if (row.valueName) {
        for (const QString &valueName : QString::fromUtf8(row.valueName).split(u'\n'))
            terms.append(names + u' ' + valueName);
    } else {
        terms.append(names);
    }
    QString help = QString::fromUtf8(row.help);
    if (row.choices)
        help = listOfWords(row.choices(), QLatin1StringView("or")) + u' ' + help;
    QStringList lines = wrapped(help, HelpColumn);

    // The help starts beside a lone name and value where two blanks still
    // part them (written over its first line's margin), else below them.
    if (terms.size() == 1 && terms.first().size() + 2 <= HelpColumn && !lines.isEmpty())
        lines.first().replace(0, terms.first().size(), terms.first());
    else
        lines = terms + lines;
    return lines.join(u'\n') + u'\n';
}

QString optionsOf(HelpSection section)
{
    QString text;
    for (const OptionRow &row : optionTable()) {
        if (row.section == section)
            text += optionEntry(row);
    }
    return text;
}

// Which options have a configuration key, and what a file found in the
// current folder may not set: both as the table says.
QString configurationNotes()
{
    QStringList commandLineOnly; // but those of this section
    QStringList refused;
    QStringList inputs;
    QStringList paths;
    for (const OptionRow &row : optionTable()) {
        const QString name = QLatin1StringView(row.longName);
        if (row.use == OptionUse::CommandLineOnly && row.section != HelpSection::Configuration)
            commandLineOnly.append(QStringLiteral("--") + name);
        switch (row.found) {
        case ConfigKey::Found::Destination:
        case ConfigKey::Found::Trust:
        case ConfigKey::Found::Logins:
            refused.append(name);
            break;
        case ConfigKey::Found::Inputs:
            inputs.append(name);
            paths.append(name);
            break;
        case ConfigKey::Found::Path:
            paths.append(name);
            break;
        case ConfigKey::Found::Free:
        case ConfigKey::Found::Headers:
            break;
        }
    }
    const QString keys = QStringLiteral(
        "Every other long option but %1 has a key of the same name: per-host = 4, format = \"csv\", broken-only = "
        "true, and an array for one that may be given more than once: page = [\"a.html\", \"b.html\"]. An option on "
        "the command line replaces its key's value. An unknown key or a value of the wrong type is an error (exit "
        "status 2).");
    const QString found = QStringLiteral(
        "The korvel-check.toml found in the current folder, not named with --config, may be anyone's (a pull "
        "request's checkout in CI): it may not set %1 or a Host header, nor give %2 a URL, and the files and folders "
        "it names (%3) must stay inside that folder, symbolic links followed. --config korvel-check.toml reads it as "
        "it is.");
    return paragraph(keys.arg(listOfWords(commandLineOnly, QLatin1StringView("and"))))
        + paragraph(found.arg(refused.join(QStringLiteral(", ")), listOfWords(inputs, QLatin1StringView("or")),
                              paths.join(QStringLiteral(", "))));
}

} // namespace

QString helpText()
{
    const auto text = [](const char *block) { return QString::fromUtf8(block); };
    const QString blank = QStringLiteral("\n");
    return text(Usage) + blank + text(CommonJobs) + blank
        + text("Inputs (any number, in any mix; the report keeps their order):\n") + text(InputsText)
        + optionsOf(HelpSection::Inputs) + text(LinkRules) + blank
        + text("Local documents and sites:\n") + optionsOf(HelpSection::LocalDocuments) + blank
        + text("Crawling whole sites:\n") + optionsOf(HelpSection::Crawling) + text(NormalisedUrls) + blank
        + text("Checking:\n") + optionsOf(HelpSection::Checking) + blank
        + text("Client (HTTP/1.1, and HTTP/2 where an https server offers it; compressed\nanswers accepted):\n")
        + optionsOf(HelpSection::Client) + blank + text(CheckedOnce) + blank
        + text("Output:\n") + optionsOf(HelpSection::Output) + blank
        + text("Between runs and machines:\n") + optionsOf(HelpSection::BetweenRuns) + blank
        + text("Configuration file:\n") + optionsOf(HelpSection::Configuration) + configurationNotes() + blank
        + text(ReportFields) + blank + text(ExitStatus) + blank + text(Examples);
}
