#include "crawl/robotspattern.h"

#include "document/asciichars.h"

namespace {

void appendEscape(QByteArray &out, uchar c)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 0xf];
}

// Shared by both sides; `escapeSpecials` makes a literal "*" and "$" plain
// bytes that no wildcard or anchor can be confused with.
QByteArray canonical(QByteArrayView text, bool escapeSpecials)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
            && hexValue(text[i + 2]) >= 0) {
            const uchar decoded = uchar(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            if (isUnreserved(decoded))
                out += char(decoded);
            else
                appendEscape(out, decoded);
            i += 2;
        } else if (c <= 0x20 || c >= 0x7f || (escapeSpecials && (c == '*' || c == '$'))) {
            appendEscape(out, c);
        } else {
            out += char(c);
        }
    }
    return out;
}

} // namespace

QByteArray canonicalRobotsPattern(QByteArrayView pattern)
{
    const bool anchored = pattern.endsWith('$');
    const QByteArrayView body = anchored ? pattern.chopped(1) : pattern;
    QByteArray out;
    // Split at the wildcards so that a "$" inside the body is escaped.
    qsizetype start = 0;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == '*') {
            out += canonical(body.sliced(start, i - start), true);
            if (i < body.size())
                out += '*';
            start = i + 1;
        }
    }
    if (anchored)
        out += '$';
    return out;
}

QByteArray canonicalRobotsTarget(QByteArrayView pathAndQuery)
{
    return canonical(pathAndQuery, true);
}

bool robotsPatternMatches(QByteArrayView pattern, QByteArrayView target)
{
    const bool anchored = pattern.endsWith('$');
    const QByteArrayView p = anchored ? pattern.chopped(1) : pattern;
    // Greedy wildcard matching with one backtrack point: the last "*" seen
    // takes one more byte whenever what follows it fails.
    qsizetype pi = 0;
    qsizetype ti = 0;
    qsizetype star = -1;
    qsizetype starTarget = 0;
    while (true) {
        if (pi == p.size() && (!anchored || ti == target.size()))
            return true;
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            starTarget = ti;
            continue;
        }
        if (pi < p.size() && ti < target.size() && p[pi] == target[ti]) {
            ++pi;
            ++ti;
            continue;
        }
        if (star < 0 || starTarget >= target.size())
            return false;
        pi = star + 1;
        ti = ++starTarget;
    }
}
