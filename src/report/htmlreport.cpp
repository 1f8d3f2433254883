#include "report/htmlreport.h"

#include "core/brokenreason.h"
#include "report/brokenentries.h"
#include "report/reportbytes.h"

namespace {

// Only a web address or a local file becomes a link: a hostile page's
// javascript: or data: link stays text. The page's referrer policy keeps
// its own address from the sites it links to, and no link opens a window.
bool isWebAddress(const QString &text)
{
    return text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)
        || text.startsWith(QStringLiteral("file:///"), Qt::CaseInsensitive);
}

QString linkOrText(const QString &url)
{
    const QString shown = htmlEscaped(url);
    if (!isWebAddress(url))
        return shown;
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(shown);
}

QString statusText(const CheckResult &result)
{
    return result.status > 0 ? QStringLiteral("%1 %2").arg(result.status).arg(result.category) : result.category;
}

// The detail, after where a redirect led.
QString detailHtml(const CheckResult &result)
{
    QString detail = htmlEscaped(result.detail);
    if (!result.finalUrl.isEmpty() && result.finalUrl != result.url)
        detail = QStringLiteral("→ ") + linkOrText(result.finalUrl) + (detail.isEmpty() ? QString() : u' ' + detail);
    return detail;
}

// The URL of a row, and how many links to its fragments it holds.
QString urlHtml(const QString &url, qsizetype fragmentLinks)
{
    QString cell = linkOrText(url);
    if (fragmentLinks > 0)
        cell += QStringLiteral(" <small>with %1 %2</small>")
                    .arg(fragmentLinks)
                    .arg(fragmentLinks == 1 ? QStringLiteral("link to one of its fragments")
                                            : QStringLiteral("links to its fragments"));
    return cell;
}

// A place: its page or file (a page as a link where `pageLink`), its line
// and column, and the link there where it says more than the row's URL.
QString placeHtml(const LinkSource &source, const QString &link, bool pageLink)
{
    QString place;
    if (source.name.isEmpty() || source.name == u"argument")
        place = QStringLiteral("command line");
    else if (pageLink && (source.name.startsWith(u"http://", Qt::CaseInsensitive)
                          || source.name.startsWith(u"https://", Qt::CaseInsensitive)))
        place = linkOrText(source.name);
    else
        place = htmlEscaped(source.name);
    if (source.line > 0) {
        QString at;
        appendPlace(at, source.line, source.column);
        place += u' ' + at.mid(1);
    }
    if (!link.isEmpty())
        place += QStringLiteral(" <code>") + htmlEscaped(link) + QStringLiteral("</code>");
    return place;
}

const char StyleSheet[] = R"css(
body{font:15px/1.45 sans-serif;margin:1.5em auto;max-width:80em;padding:0 1em;color:#1b1b1b;background:#fff}
h1{font-size:1.4em;margin:0 0 .4em}
h2{font-size:1.05em;margin:1.6em 0 .4em;display:inline-block}
.summary{display:flex;gap:1em;flex-wrap:wrap;margin:.6em 0 1em;padding:0;list-style:none}
.summary li{border:1px solid #ccc;border-radius:4px;padding:.3em .8em}
.summary .broken b{color:#b00020}
section{margin-bottom:1em}
summary{cursor:pointer}
table{border-collapse:collapse;width:100%;margin:.4em 0 .5em;table-layout:fixed}
th,td{text-align:left;padding:.25em .6em;border-bottom:1px solid #ddd;vertical-align:top}
td{overflow-wrap:anywhere}
th{background:#f3f3f3}
th button{font:inherit;font-weight:bold;border:0;background:none;padding:0;cursor:pointer}
#broken th:nth-child(1){width:28%}#broken th:nth-child(2){width:7.5em}#broken th:nth-child(3){width:16%}#broken th:nth-child(4){width:4em}
#skipped th:nth-child(1){width:45%}#skipped th:nth-child(2){width:22%}
#ok th:nth-child(1){width:38%}#ok th:nth-child(2){width:7.5em}#ok th:nth-child(5){width:4em}
tr.skipped td{color:#555}
td ul{margin:0;padding-left:1.1em}
td details{margin-top:.2em}
code{font-size:.92em;background:#f3f3f3;padding:0 .2em}
)css";

// Sorts the table whose header button was pressed by that column; a second
// press reverses. Numbers sort as numbers, "LINE:COLUMN" part by part. It
// reads only the page's own text.
const char Script[] = R"js(
function places(text) {
  return /^\d+(:\d+)*$/.test(text) ? text.split(':').map(Number) : null;
}
document.querySelectorAll('th[data-col]').forEach(function (th) {
  var button = document.createElement('button');
  button.type = 'button';
  button.textContent = th.textContent;
  th.textContent = '';
  th.appendChild(button);
  button.addEventListener('click', function () {
    var table = th.closest('table'), body = table.tBodies[0], col = +th.dataset.col;
    var down = th.getAttribute('aria-sort') !== 'ascending';
    table.querySelectorAll('th').forEach(function (h) { h.removeAttribute('aria-sort'); });
    th.setAttribute('aria-sort', down ? 'ascending' : 'descending');
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = a.cells[col].textContent, y = b.cells[col].textContent;
      var px = places(x), py = places(y), order = 0;
      if (px && py) {
        for (var i = 0; !order && i < Math.max(px.length, py.length); ++i)
          order = (px[i] || 0) - (py[i] || 0);
      } else {
        var nx = parseFloat(x), ny = parseFloat(y);
        order = (!isNaN(nx) && !isNaN(ny)) ? nx - ny : x.localeCompare(y);
      }
      return down ? order : -order;
    });
    rows.forEach(function (row) { body.appendChild(row); });
  });
});
)js";

QString headerRow(std::initializer_list<const char *> names)
{
    QString row = QStringLiteral("<thead><tr>");
    int column = 0;
    for (const char *name : names)
        row += QStringLiteral("<th data-col=\"%1\">%2</th>").arg(column++).arg(QLatin1StringView(name));
    return row + QStringLiteral("</tr></thead>\n<tbody>\n");
}

} // namespace

QString htmlEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': escaped += QStringLiteral("&amp;"); break;
        case u'<': escaped += QStringLiteral("&lt;"); break;
        case u'>': escaped += QStringLiteral("&gt;"); break;
        case u'"': escaped += QStringLiteral("&quot;"); break;
        case u'\'': escaped += QStringLiteral("&#39;"); break;
        case 0: escaped += QChar::ReplacementCharacter; break;
        default: escaped += c;
        }
    }
    return escaped;
}

void HtmlWriter::add(const CheckResult &result)
{
    if (result.verdict != CheckResult::Verdict::Broken && listed(result)
        && result.warnings.has(ResultWarnings::Kind::PermanentRedirect)) {
        CheckResult moved = result;
        moved.detail = permanentRedirectDetail(result);
        m_redirected.append(std::move(moved));
    }
    switch (result.verdict) {
    case CheckResult::Verdict::Broken: m_broken.append(result); break;
    case CheckResult::Verdict::Blocked:
        if (listed(result))
            m_blocked.append(result);
        break;
    case CheckResult::Verdict::Skipped:
        if (listed(result))
            m_skipped.add(result);
        break;
    case CheckResult::Verdict::Ok:
        if (listed(result))
            m_ok.add(result);
        break;
    }
}

void HtmlWriter::finish(const RunSummary &summary)
{
    QString head = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                  "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                                  "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
                                  "<meta name=\"referrer\" content=\"no-referrer\">\n"
                                  "<title>korvel-check: %1 broken of %2</title>\n<style>")
                       .arg(summary.broken)
                       .arg(summary.total);
    head += QString::fromUtf8(StyleSheet);
    head += QStringLiteral("</style>\n</head>\n<body>\n");
    head += QStringLiteral("<h1>Link report</h1>\n<ul class=\"summary\">"
                           "<li>%1 URLs</li><li class=\"broken\"><b>%2 broken</b></li><li>%3 ok</li>"
                           "<li>%4 skipped</li>%5<li>%6 s</li></ul>\n")
                .arg(summary.total)
                .arg(summary.broken)
                .arg(summary.ok)
                .arg(summary.skipped)
                .arg(summary.blocked > 0 ? QStringLiteral("<li>%1 blocked</li>").arg(summary.blocked) : QString())
                .arg(summary.seconds, 0, 'f', 2);
    if (summary.interrupted)
        head += QStringLiteral("<p><b>Interrupted</b>: only the URLs checked before the run was stopped are listed.</p>\n");
    write(head.toUtf8());
    writeEntries(m_broken, "broken", QStringLiteral("Broken links"), "No broken links.");
    writeEntries(m_blocked, "blocked", QStringLiteral("Blocked links: a wall against robots answered"), nullptr);
    writeEntries(m_redirected, "redirects",
                 QStringLiteral("Permanent redirects: the links should name their final addresses"), nullptr);
    writeFolded(m_skipped, CheckResult::Verdict::Skipped);
    writeFolded(m_ok, CheckResult::Verdict::Ok);
    write(QByteArray("<script>") + Script + "</script>\n</body>\n</html>\n");
}

void HtmlWriter::writeEntries(const QList<CheckResult> &results, const char *id, const QString &title,
                              const char *none)
{
    const QList<BrokenEntry> entries =
        brokenEntries(results, settings().allPlaces ? AllPlaces : HtmlPlacesListed);
    const QLatin1StringView section(id);
    if (entries.isEmpty()) {
        if (none)
            write(QStringLiteral("<section id=\"%1\">\n<h2>%2</h2>\n<p>%3</p>\n</section>\n")
                      .arg(section, title, QLatin1StringView(none))
                      .toUtf8());
        return;
    }
    m_bytes.truncate(0);
    appendUtf8(m_bytes, QStringLiteral("<section id=\"%1\">\n<h2>%2 <small>(%3 URLs in %4 rows)</small></h2>\n"
                                       "<table>\n")
                            .arg(section, title)
                            .arg(results.size())
                            .arg(entries.size()));
    appendUtf8(m_bytes, headerRow({"URL", "Status", "Detail", "Pages", "Found on"}));
    write(m_bytes);
    for (const BrokenEntry &entry : entries) {
        const CheckResult &first = *entry.results.first();
        QString row = QStringLiteral("<tr class=\"%1\"><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td><ul>")
                          .arg(section, urlHtml(entry.url, entry.fragmentLinks), htmlEscaped(statusText(first)),
                               detailHtml(first), QString::number(entry.pages));
        for (qsizetype i = 0; i < entry.shown.size(); ++i) {
            if (i == FirstPlaces)
                row += QStringLiteral("</ul>\n<details><summary>%1 more places</summary><ul>").arg(entry.places - i);
            const EntryPlace &place = entry.shown.at(i);
            row += QStringLiteral("<li>") + placeHtml(place.source, linkAt(place, entry), true) + QStringLiteral("</li>");
        }
        row += QStringLiteral("</ul>");
        if (entry.shown.size() < entry.places)
            row += QStringLiteral("<p>and %1 more, which the json report lists</p>").arg(entry.places - entry.shown.size());
        if (entry.shown.size() > FirstPlaces)
            row += QStringLiteral("</details>");
        row += QStringLiteral("</td></tr>\n");
        m_bytes.truncate(0);
        appendUtf8(m_bytes, row);
        write(m_bytes);
    }
    write("</tbody>\n</table>\n</section>\n");
}

void HtmlWriter::writeFolded(const FoldedResults &rows, CheckResult::Verdict verdict)
{
    if (rows.rows().isEmpty())
        return;
    // A skipped link has neither status nor time. The page where a row was
    // first found is text, not a link: a large site has many such rows.
    const bool skipped = verdict == CheckResult::Verdict::Skipped;
    const QString id = verdictName(verdict);
    const QString title = skipped ? QStringLiteral("Skipped") : QStringLiteral("OK");
    qsizetype results = 0;
    for (const FoldedResults::Row &row : rows.rows())
        results += row.results;
    m_bytes.truncate(0);
    appendUtf8(m_bytes, QStringLiteral("<section id=\"%1\">\n<details><summary><h2>%2 <small>(%3 URLs in %4 rows)</small></h2>"
                                       "</summary>\n<table>\n")
                            .arg(id, title)
                            .arg(results)
                            .arg(rows.rows().size()));
    appendUtf8(m_bytes, skipped ? headerRow({"URL", "Why", "First found at"})
                                : headerRow({"URL", "Status", "Detail", "First found at", "ms"}));
    write(m_bytes);
    for (const FoldedResults::Row &row : rows.rows()) {
        const CheckResult &first = row.first;
        const LinkSource at = first.sources.isEmpty() ? LinkSource{first.source} : first.sources.first();
        const QString place = placeHtml(at, first.url == row.url ? QString() : first.url.mid(row.url.size()), false);
        m_bytes.truncate(0);
        if (skipped)
            appendUtf8(m_bytes, QStringLiteral("<tr class=\"skipped\"><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                                    .arg(urlHtml(row.url, row.fragmentLinks), detailHtml(first), place));
        else
            appendUtf8(m_bytes, QStringLiteral("<tr class=\"%1\"><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>\n")
                                    .arg(id, urlHtml(row.url, row.fragmentLinks),
                                         htmlEscaped(statusText(first)), detailHtml(first), place,
                                         QString::number(first.timeMs)));
        write(m_bytes);
    }
    write("</tbody>\n</table>\n</details>\n</section>\n");
}
