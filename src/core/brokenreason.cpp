#include "core/brokenreason.h"

namespace {

// A detail's start and the reason it stands for. The details are the
// engine's own words (the checkers', the redirect rules') and libcurl's
// error texts, which are English whatever the locale; only the text of a
// failed connection ends in the system's words for errno.
struct KnownStart
{
    const char *start;
    const char *reason;
};

constexpr KnownStart Starts[] = {
    {"Could not resolve host", "could not resolve host"},
    {"Could not resolve proxy", "could not resolve proxy"},
    // A blocked answer's (blockedWhy() in results/verdicts).
    {"Cloudflare challenge", "Cloudflare challenge"},
    {"timed out", "timeout"},
    {"Operation timed out", "timeout"},
    {"Connection timed out", "timeout"},
    {"TLS handshake failed", "TLS handshake failed"},
    {"the server closed the connection without answering", "closed without answering"},
    {"Empty reply from server", "closed without answering"},
    {"redirect loop", "redirect loop"},
    {"permanent redirect to ", "permanent redirect"},
    {"redirect to ", "redirect not followed"},
    {"answer header longer than", "answer header too long"},
    {"the answer has no status line", "no status line"},
    {"invalid URL", "invalid URL"},
    {"--remap ", "invalid URL after --remap"},
    {"no such file", "no such file"},
    // A document a folder walk found and could not read: "cannot open NAME: why".
    {"cannot open ", "cannot open"},
    {"cannot read ", "cannot read"},
};

bool startsWith(const QString &text, const char *start)
{
    return text.startsWith(QLatin1StringView(start));
}

// An unknown detail's first words: up to its first colon, the first letter
// in lower case unless it starts a word in capitals (an acronym: "SSL").
QString firstWords(const QString &detail)
{
    QString words = detail.section(u':', 0, 0).trimmed();
    if (words.size() > 1 && words.at(0).isUpper() && !words.at(1).isUpper())
        words[0] = words.at(0).toLower();
    return words;
}

} // namespace

QString brokenReason(const CheckResult &result)
{
    // A close match suggested after the detail says nothing of the fault.
    const QString detail = LinkMend::withoutSuggestion(result.detail).toString();
    if (detail.startsWith(u"fragment #") && detail.endsWith(u" not found"))
        return QStringLiteral("fragment not found");
    for (const KnownStart &known : Starts) {
        if (startsWith(detail, known.start))
            return QLatin1StringView(known.reason);
    }
    // libcurl: "Failed to connect to HOST port N: Connection refused"; the
    // last words are strerror()'s, in the system's language.
    if (startsWith(detail, "more than ") && detail.endsWith(u" redirects"))
        return QStringLiteral("too many redirects");
    if (startsWith(detail, "Failed to connect"))
        return detail.endsWith(u"Connection refused") ? QStringLiteral("connection refused")
                                                      : QStringLiteral("could not connect");
    if (startsWith(detail, "Recv failure") || startsWith(detail, "Send failure"))
        return detail.contains(u"reset") ? QStringLiteral("connection reset") : QStringLiteral("connection broken");
    // An answer that is not fine ("still 503 after 2 retries" too).
    if (result.status > 0)
        return QString::number(result.status);
    if (detail.isEmpty())
        return QStringLiteral("no answer");
    return firstWords(detail);
}

QString permanentRedirectDetail(const CheckResult &result)
{
    // Its start is one of the Starts above.
    return QStringLiteral("permanent redirect to ") + result.finalUrl;
}

QString brokenDetail(const CheckResult &result)
{
    if (!result.detail.isEmpty())
        return result.detail;
    if (result.status > 0)
        return QStringLiteral("%1 %2").arg(result.status).arg(result.category);
    return result.category.isEmpty() ? QStringLiteral("broken") : result.category;
}
