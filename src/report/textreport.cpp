#include "report/textreport.h"

#include "report/reportbytes.h"
#include "report/textgroups.h"

namespace {

bool redirected(const CheckResult &result)
{
    return !result.finalUrl.isEmpty() && result.finalUrl != result.url;
}

} // namespace

void appendTextLine(QByteArray &out, const CheckResult &result)
{
    // Widths count UTF-16 units, as QString::arg pads.
    const bool skipped = result.verdict == CheckResult::Verdict::Skipped;
    const QString verdict = verdictName(result.verdict);
    appendUtf8(out, verdict);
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
    if (!result.detail.isEmpty()) {
        out += " (";
        appendUtf8(out, result.detail);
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

QByteArray textSummary(const RunSummary &summary)
{
    return QStringLiteral("%1 URLs: %2 ok, %3 broken, %4 skipped in %5 s\n")
        .arg(summary.total)
        .arg(summary.ok)
        .arg(summary.broken)
        .arg(summary.skipped)
        .arg(summary.seconds, 0, 'f', 2)
        .toUtf8();
}

void TextWriter::add(const CheckResult &result)
{
    if (result.verdict == CheckResult::Verdict::Broken)
        m_broken.append(result);
    if (!listed(result))
        return;
    m_row.truncate(0);
    appendTextLine(m_row, result);
    write(m_row);
}

void TextWriter::finish(const RunSummary &summary)
{
    write(textBrokenByPage(m_broken));
    if (summary.interrupted)
        write("interrupted: only the URLs checked before the run was stopped are listed\n");
    write(textSummary(summary));
}
