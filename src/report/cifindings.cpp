#include "report/cifindings.h"

#include "core/brokenreason.h"

#include "report/folderpaths.h"
#include "report/reportbytes.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// An answer that may be different another time; any other failure is the
// link's own.
bool mayWorkLater(const CheckResult &result)
{
    if (result.status >= 500 || result.status == 429 || result.status == 408)
        return true;
    return result.status == 0
        && (result.url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
            || result.url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive));
}

QString fingerprintOf(QByteArray &parts, CiFinding::Kind kind, const QString &file, const QString &link,
                      int occurrence)
{
    // Each part ends with a NUL: no two lists of parts hash alike.
    parts = ciRuleOf(kind);
    parts += '\0';
    for (const QStringView part : {QStringView(file), QStringView(link)}) {
        appendUtf8(parts, part);
        parts += '\0';
    }
    appendNumber(parts, occurrence);
    parts += '\0';
    return QString::fromLatin1(QCryptographicHash::hash(parts, QCryptographicHash::Sha256).toHex());
}

std::optional<CiFinding::Kind> kindOf(const CheckResult &result)
{
    switch (result.verdict) {
    case CheckResult::Verdict::Broken: return CiFinding::Kind::Broken;
    case CheckResult::Verdict::Blocked: return CiFinding::Kind::Blocked;
    case CheckResult::Verdict::Ok:
    case CheckResult::Verdict::Skipped: break;
    }
    if (result.warnings.has(ResultWarnings::Kind::PermanentRedirect))
        return CiFinding::Kind::PermanentRedirect;
    return std::nullopt; // a skipped link is no finding, nor a fine one
}

// "link old.html: permanent redirect to https://site.test/new.html"
QString redirectMessage(const CheckResult &result, const QString &link, const FolderPaths &paths)
{
    QString text = QStringLiteral("link ") + link;
    const QString resolved = paths.shownUrl(result.url);
    if (resolved != link)
        text += QStringLiteral(" (") + resolved + u')';
    return text + QStringLiteral(": permanent redirect to ") + paths.shownUrl(result.finalUrl);
}

} // namespace

bool ciReported(const CheckResult &result)
{
    return kindOf(result).has_value();
}

const char *ciRuleOf(CiFinding::Kind kind)
{
    switch (kind) {
    case CiFinding::Kind::Broken: return CiRuleId;
    case CiFinding::Kind::Blocked: return "blocked-link";
    case CiFinding::Kind::PermanentRedirect: return "permanent-redirect";
    }
    return CiRuleId;
}

QString brokenLinkMessage(const CheckResult &result, const QString &link, const FolderPaths &paths)
{
    QString text = QStringLiteral("link ") + link;
    const QString resolved = paths.shownUrl(result.url);
    if (resolved != link)
        text += QStringLiteral(" (") + resolved + u')';
    text += QStringLiteral(": ") + brokenDetail(result);
    if (!result.finalUrl.isEmpty() && result.finalUrl != result.url)
        text += QStringLiteral(", redirected to ") + paths.shownUrl(result.finalUrl);
    return text;
}

QString CiFinding::where() const
{
    if (location.kind != ResultLocation::Kind::File)
        return location.text();
    ResultLocation shown = location;
    shown.where = file;
    return shown.text();
}

QString CiFinding::placedMessage() const
{
    return path.isEmpty() ? where() + QStringLiteral(": ") + message : message;
}

QList<CiFinding> ciFindings(const QList<CheckResult> &results, const FolderPaths &fromRoot)
{
    // A large site has many thousand places, most of them in a few files and
    // many of one link: each file's path and each link's message is made
    // once.
    QList<CiFinding> findings;
    QHash<QString, QString> fileOf;
    for (const CheckResult &result : results) {
        const std::optional<CiFinding::Kind> kind = kindOf(result);
        if (!kind)
            continue;
        const QList<ResultLocation> locations = resultLocations(result);
        QHash<QString, QString> messageOf;
        for (qsizetype i = 0; i < locations.size(); ++i) {
            CiFinding &finding = findings.emplace_back();
            finding.result = &result;
            finding.kind = *kind;
            finding.location = locations.at(i);
            const QString written = i < result.sources.size() ? result.sources.at(i).written : QString();
            finding.link = written.isEmpty() ? result.url : written;
            if (finding.location.kind == ResultLocation::Kind::File) {
                auto known = fileOf.constFind(finding.location.where);
                if (known == fileOf.cend())
                    known = fileOf.insert(finding.location.where, fromRoot.relative(finding.location.where));
                finding.file = *known;
                if (FolderPaths::isInside(finding.file))
                    finding.path = finding.file;
            } else {
                finding.file = finding.location.group();
            }
            auto message = messageOf.constFind(finding.link);
            if (message == messageOf.cend())
                message = messageOf.insert(finding.link, *kind == CiFinding::Kind::PermanentRedirect
                                                             ? redirectMessage(result, finding.link, fromRoot)
                                                             : brokenLinkMessage(result, finding.link, fromRoot));
            finding.message = *message;
        }
    }

    // Each link's occurrences in its file, in order of place, each kind apart.
    QHash<std::pair<int, std::pair<QString, QString>>, QList<qsizetype>> sameLink;
    for (qsizetype i = 0; i < findings.size(); ++i)
        sameLink[{int(findings.at(i).kind), {findings.at(i).file, findings.at(i).link}}].append(i);
    QByteArray parts;
    for (QList<qsizetype> &each : sameLink) {
        std::sort(each.begin(), each.end(), [&](qsizetype a, qsizetype b) {
            const ResultLocation &x = findings.at(a).location;
            const ResultLocation &y = findings.at(b).location;
            return std::tie(x.line, x.column, a) < std::tie(y.line, y.column, b);
        });
        for (qsizetype n = 0; n < each.size(); ++n) {
            CiFinding &finding = findings[each.at(n)];
            finding.occurrence = int(n + 1);
            finding.fingerprint = fingerprintOf(parts, finding.kind, finding.file, finding.link, finding.occurrence);
        }
    }

    std::stable_sort(findings.begin(), findings.end(), [](const CiFinding &a, const CiFinding &b) {
        return std::tuple(a.kind, a.path.isEmpty(), mayWorkLater(*a.result))
             < std::tuple(b.kind, b.path.isEmpty(), mayWorkLater(*b.result));
    });
    return findings;
}
