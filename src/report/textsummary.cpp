#include "report/textsummary.h"

#include <QLocale>

#include <algorithm>

namespace {

using Paint = TextStyle::Paint;

QByteArray number(qsizetype count)
{
    return QLocale(QLocale::English).toString(count).toLatin1();
}

QByteArray counted(qsizetype count, const char *one, const char *many)
{
    return number(count) + ' ' + (count == 1 ? one : many);
}

// "404 ×12, could not resolve host ×4,157 on 31 hosts"
void appendReasons(QByteArray &out, const TextStyle &style, const QHash<QString, RunSummary::Reason> &reasons,
                   Paint paint)
{
    QList<QHash<QString, RunSummary::Reason>::const_iterator> order;
    for (auto each = reasons.cbegin(); each != reasons.cend(); ++each)
        order.append(each);
    std::sort(order.begin(), order.end(), [](auto a, auto b) {
        return a->count != b->count ? a->count > b->count : a.key() < b.key();
    });
    bool first = true;
    for (const auto &each : std::as_const(order)) {
        if (!first)
            out += ", ";
        first = false;
        style.append(out, each.key(), paint);
        out += " \xc3\x97" + number(each->count); // ×
        const qsizetype hosts = each->hosts.size();
        if (hosts > 0 && each->count > 1 && hosts < each->count)
            out += " on " + counted(hosts, "host", "hosts");
    }
}

void appendCount(QByteArray &out, const TextStyle &style, int count, const char *what, Paint paint)
{
    style.appendOwn(out, number(count) + ' ' + what, count > 0 ? paint : Paint::Plain);
}

} // namespace

QByteArray textSummary(const RunSummary &summary, const TextStyle &style, const std::optional<CrawlCounts> &crawl,
                       const SummaryChoices &choices)
{
    QByteArray out;
    if (summary.broken > 0) {
        style.appendOwn(out, "error:", Paint::Error);
        out += ' ' + counted(summary.broken, "broken URL", "broken URLs") + ": ";
        appendReasons(out, style, summary.reasons, Paint::Broken);
        out += '\n';
    }
    if (summary.blocked > 0) {
        if (choices.blockedFails)
            style.appendOwn(out, "error:", Paint::Error);
        else
            out += "warning:";
        out += ' ' + counted(summary.blocked, "blocked URL", "blocked URLs") + " (a wall against robots): ";
        appendReasons(out, style, summary.blockedReasons, Paint::Skipped);
        out += '\n';
    }
    // Under fail they are among the broken.
    if (summary.permanentRedirects > 0 && choices.redirects != RedirectPolicy::Fail) {
        out += "note: " + counted(summary.permanentRedirects, "permanent redirect", "permanent redirects");
        out += choices.redirects == RedirectPolicy::Warn ? ": the report lists them with their final addresses\n"
                                                         : ": --redirects warn lists them with their final addresses\n";
    }
    if (crawl) {
        out += crawlSummaryLine(*crawl);
    } else if (summary.total > 0) {
        out += counted(summary.total, "URL", "URLs") + " in " + QByteArray::number(summary.seconds, 'f', 2) + " s: ";
        appendCount(out, style, summary.ok, "ok", Paint::Ok);
        out += ", ";
        appendCount(out, style, summary.broken, "broken", Paint::Broken);
        out += ", ";
        appendCount(out, style, summary.skipped, "skipped", Paint::Skipped);
        if (summary.blocked > 0) {
            out += ", ";
            appendCount(out, style, summary.blocked, "blocked", Paint::Skipped);
        }
        out += '\n';
    }
    return out;
}
