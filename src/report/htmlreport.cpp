#include "report/htmlreport.h"

#include "report/resultlocation.h"

namespace {

// Only a web address or a local file becomes a link: a hostile page's
// javascript: or data: link stays text.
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
    return QStringLiteral("<a href=\"%1\" rel=\"noopener noreferrer nofollow\">%1</a>").arg(shown);
}

const char StyleSheet[] = R"css(
body{font:15px/1.45 sans-serif;margin:1.5em auto;max-width:72em;padding:0 1em;color:#1b1b1b;background:#fff}
h1{font-size:1.4em;margin:0 0 .4em}
h2{font-size:1.05em;margin:1.6em 0 .4em;word-break:break-all}
.summary{display:flex;gap:1em;flex-wrap:wrap;margin:.6em 0 1em;padding:0;list-style:none}
.summary li{border:1px solid #ccc;border-radius:4px;padding:.3em .8em}
.summary .broken b{color:#b00020}
.filters{font-weight:bold;margin-right:.5em}
label{margin:0 1.2em 0 .2em}
table{border-collapse:collapse;width:100%;margin-bottom:.5em;table-layout:fixed}
th:nth-child(1){width:3.5em}th:nth-child(3){width:4.5em}th:nth-child(4){width:7em}th:nth-child(5){width:20%}th:nth-child(6){width:2.5em}
th,td{text-align:left;padding:.25em .6em;border-bottom:1px solid #ddd;vertical-align:top}
td.url,td.detail{word-break:break-all}
th{background:#f3f3f3}
th button{font:inherit;font-weight:bold;border:0;background:none;padding:0;cursor:pointer}
tr.broken td.verdict{color:#b00020;font-weight:bold}
tr.skipped td{color:#666}
#show-ok:not(:checked)~main tr.ok,#show-broken:not(:checked)~main tr.broken,
#show-skipped:not(:checked)~main tr.skipped{display:none}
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

QByteArray htmlReport(const QList<CheckResult> &results, const RunSummary &summary)
{
    QString page;
    page += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                           "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
                           "<meta name=\"referrer\" content=\"no-referrer\">\n"
                           "<title>korvel-check: %1 broken of %2</title>\n<style>")
                .arg(summary.broken)
                .arg(summary.total);
    page += QString::fromUtf8(StyleSheet);
    page += QStringLiteral("</style>\n</head>\n<body>\n");
    page += QStringLiteral("<h1>Link report</h1>\n<ul class=\"summary\">"
                           "<li>%1 URLs</li><li class=\"broken\"><b>%2 broken</b></li><li>%3 ok</li>"
                           "<li>%4 skipped</li><li>%5 s</li></ul>\n")
                .arg(summary.total)
                .arg(summary.broken)
                .arg(summary.ok)
                .arg(summary.skipped)
                .arg(summary.seconds, 0, 'f', 2);
    if (summary.interrupted)
        page += QStringLiteral("<p><b>Interrupted</b>: only the URLs checked before the run was stopped are listed.</p>\n");
    // The check boxes stay siblings before <main>: the style sheet hides rows
    // through "#show-ok:not(:checked) ~ main", which needs no script.
    page += QStringLiteral("<span class=\"filters\">Show:</span>\n"
                           "<input type=\"checkbox\" id=\"show-broken\" checked><label for=\"show-broken\">broken</label>\n"
                           "<input type=\"checkbox\" id=\"show-ok\" checked><label for=\"show-ok\">ok</label>\n"
                           "<input type=\"checkbox\" id=\"show-skipped\" checked><label for=\"show-skipped\">skipped</label>\n"
                           "<main>\n");
    if (results.isEmpty())
        page += QStringLiteral("<p>No URLs were listed.</p>\n");
    for (const SourceGroup &group : groupBySource(results)) {
        int broken = 0;
        for (const LocatedResult &item : group.items)
            broken += item.result->verdict == CheckResult::Verdict::Broken ? 1 : 0;
        page += QStringLiteral("<section>\n<h2>%1 <small>(%2 broken of %3)</small></h2>\n")
                    .arg(group.kind == ResultLocation::Kind::WebPage ? linkOrText(group.name) : htmlEscaped(group.name),
                         QString::number(broken), QString::number(group.items.size()));
        page += QStringLiteral("<table>\n<thead><tr><th data-col=\"0\">Line</th><th data-col=\"1\">URL</th>"
                               "<th data-col=\"2\">Verdict</th><th data-col=\"3\">Status</th>"
                               "<th data-col=\"4\">Detail</th><th data-col=\"5\">ms</th></tr></thead>\n<tbody>\n");
        for (const LocatedResult &item : group.items) {
            const CheckResult &result = *item.result;
            const QString verdict = verdictName(result.verdict);
            QString status = result.status > 0 ? QStringLiteral("%1 %2").arg(result.status).arg(result.category)
                                                : result.category;
            QString detail = htmlEscaped(result.detail);
            if (!result.finalUrl.isEmpty() && result.finalUrl != result.url)
                detail = QStringLiteral("→ ") + linkOrText(result.finalUrl) + (detail.isEmpty() ? QString() : u' ' + detail);
            page += QStringLiteral("<tr class=\"%1\"><td>%2</td><td class=\"url\">%3</td><td class=\"verdict\">%1</td>"
                                   "<td>%4</td><td class=\"detail\">%5</td><td>%6</td></tr>\n")
                        .arg(verdict, item.location.lineAndColumn(), linkOrText(result.url), htmlEscaped(status), detail,
                             QString::number(result.timeMs));
        }
        page += QStringLiteral("</tbody>\n</table>\n</section>\n");
    }
    page += QStringLiteral("</main>\n<script>");
    page += QString::fromUtf8(Script);
    page += QStringLiteral("</script>\n</body>\n</html>\n");
    return page.toUtf8();
}

QByteArray htmlDocument(const QList<CheckResult> &results, const RunSummary &summary, const QString &)
{
    return htmlReport(results, summary);
}
