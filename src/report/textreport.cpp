#include "report/textreport.h"

#include "core/brokenreason.h"
#include "report/reportbytes.h"
#include "report/textgroups.h"

namespace {

bool redirected(const CheckResult &result)
{
    return !result.finalUrl.isEmpty() && result.finalUrl != result.url;
}

TextStyle::Paint paintOf(CheckResult::Verdict verdict)
{
    switch (verdict) {
    case CheckResult::Verdict::Ok: return TextStyle::Paint::Ok;
    case CheckResult::Verdict::Broken: return TextStyle::Paint::Broken;
    case CheckResult::Verdict::Skipped: return TextStyle::Paint::Skipped;
    case CheckResult::Verdict::Blocked: return TextStyle::Paint::Skipped;
    }
    return TextStyle::Paint::Plain;
}

} // namespace

void appendTextLine(QByteArray &out, const CheckResult &result, const TextStyle &style)
{
    // Widths count UTF-16 units, as QString::arg pads.
    const bool skipped = result.verdict == CheckResult::Verdict::Skipped;
    const QString verdict = verdictName(result.verdict);
    style.append(out, verdict, paintOf(result.verdict));
    appendPadding(out, 7 - verdict.size());
    out += ' ';
    if (result.status > 0)
        appendNumber(out, result.status, 3);
    else
        out += "  -";
    out += ' ';
    if (skipped) {
        out += "-        ";
    } else {
        appendUtf8(out, result.category);
        appendPadding(out, 9 - result.category.size());
    }
    out += ' ';
    if (skipped) {
        out += "       -";
    } else {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, result.timeMs);
        Q_UNUSED(error);
        appendPadding(out, 8 - (end - digits) - 3);
        out.append(digits, end - digits);
        out += " ms";
    }
    out += ' ';
    appendUtf8(out, result.url);
    if (redirected(result)) {
        out += " -> ";
        appendUtf8(out, result.finalUrl);
    }
    if (!result.detail.isEmpty() || result.failingSince.isValid()) {
        out += " (";
        appendUtf8(out, result.detail);
        if (result.failingSince.isValid()) {
            out += result.detail.isEmpty() ? "failing since " : ", failing since ";
            appendUtf8(out, result.failingSince.toUTC().toString(Qt::ISODate));
        }
        out += ')';
    }
    out += '\n';
}

QByteArray textLine(const CheckResult &result)
{
    QByteArray line;
    appendTextLine(line, result);
    return line;
}

TextWriter::TextWriter(const Settings &settings)
    : FormatWriter(settings)
    , m_style(settings.colour)
{
}

void TextWriter::add(const CheckResult &result)
{
    if (result.verdict == CheckResult::Verdict::Broken)
        m_broken.append(result);
    else if (result.verdict == CheckResult::Verdict::Blocked && listed(result))
        m_blocked.append(result);
    if (settings().redirects == RedirectPolicy::Warn && listed(result)
        && result.verdict != CheckResult::Verdict::Broken
        && result.warnings.has(ResultWarnings::Kind::PermanentRedirect)) {
        CheckResult moved = result;
        moved.detail = permanentRedirectDetail(result);
        m_redirected.append(std::move(moved));
    }
    if (result.warnings.has(ResultWarnings::Kind::Flaky) && listed(result)) // not under --broken-only: it is not broken
        m_flaky.append(result);
    if (!settings().verbose || !listed(result))
        return;
    m_row.truncate(0);
    appendTextLine(m_row, result, m_style);
    write(m_row);
    m_anyLine = true;
}

void TextWriter::finish(const RunSummary &summary)
{
    QByteArray list = textBrokenList(m_broken, m_style, settings().allPlaces);
    const auto appendPart = [&](const char *heading, const QList<CheckResult> &results) {
        if (results.isEmpty())
            return;
        if (!list.isEmpty())
            list += '\n';
        m_style.appendOwn(list, heading, TextStyle::Paint::Strong);
        list += "\n\n" + textBrokenList(results, m_style, settings().allPlaces);
    };
    appendPart("Blocked, not broken: a wall against robots answered", m_blocked);
    appendPart("Permanent redirects: the links should name their final addresses", m_redirected);
    if (!m_flaky.isEmpty()) {
        list += list.isEmpty() ? "flaky, not broken yet:\n" : "\nflaky, not broken yet:\n";
        for (const CheckResult &result : std::as_const(m_flaky))
            appendTextLine(list, result, m_style);
    }
    if (m_anyLine && !list.isEmpty())
        list.prepend('\n');
    // A report read later says it is not whole; the summary is not its.
    if (summary.interrupted) {
        if (!list.isEmpty())
            list += '\n';
        list += "interrupted: only the URLs checked before the run was stopped are listed\n";
    }
    write(list);
}
