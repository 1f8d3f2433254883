#include "report/sarifreport.h"

#include "report/cifindings.h"
#include "report/folderpaths.h"
#include "report/jsontext.h"
#include "report/reportbytes.h"

#include <QHash>
#include <QUrl>

#include <algorithm>

namespace {

// What code scanning takes of one run: the most results an upload may hold,
// and how many of them it shows.
constexpr qsizetype MostResults = 25000;
constexpr qsizetype ResultsShown = 5000;

// The log as far as its results, and its end. The base the locations' paths
// are relative to is the repository's root, named but not where it is on
// this machine (an absolute path would differ on every runner): code
// scanning takes the paths as relative to the root.
constexpr char Head[] = R"({
  "$schema": "https://json.schemastore.org/sarif-2.1.0.json",
  "version": "2.1.0",
  "runs": [
    {
      "tool": {
        "driver": {
          "name": "korvel-check",
          "version": @VERSION@,
          "informationUri": "https://korvel.example/korvel-check",
          "rules": [
            {
              "id": "@RULE@",
              "name": "BrokenLink",
              "shortDescription": {"text": "A link that does not work"},
              "fullDescription": {
                "text": "The link's target answered with an error status, did not answer, is missing, lacks the fragment the link names, or is no usable URL."
              },
              "helpUri": "https://korvel.example/korvel-check/broken-link",
              "defaultConfiguration": {"level": "error"}
            }@MORERULES@
          ]
        }
      },
      "originalUriBaseIds": {
        "%SRCROOT%": {
          "description": {"text": "The root of the git work tree that holds the folder korvel-check ran in, else that folder."}
        }
      },
      "columnKind": "unicodeCodePoints",
      "properties": {"brokenLinkPlaces": @PLACES@, "resultsLeftOut": @LEFTOUT@, "resultsNotShown": @NOTSHOWN@@INTERRUPTED@},
      "results": [)";
// The rules of the other kinds of finding, listed after the first only
// where a finding is of them.
constexpr char BlockedRule[] = R"(,
            {
              "id": "blocked-link",
              "name": "BlockedLink",
              "shortDescription": {"text": "A link whose site kept a robot out"},
              "fullDescription": {
                "text": "The link's target answered as a wall against robots does (HTTP 999, a Cloudflare challenge, a 429 that outlasted the retries, or a status the host's settings list as blocked), not that the page is gone."
              },
              "helpUri": "https://korvel.example/korvel-check/blocked-link",
              "defaultConfiguration": {"level": "warning"}
            })";
constexpr char RedirectRule[] = R"(,
            {
              "id": "permanent-redirect",
              "name": "PermanentRedirect",
              "shortDescription": {"text": "A link that moved for good"},
              "fullDescription": {
                "text": "The link's target redirects permanently (301 or 308 on every hop): the link should name the final address."
              },
              "helpUri": "https://korvel.example/korvel-check/permanent-redirect",
              "defaultConfiguration": {"level": "note"}
            })";

const char *levelOf(CiFinding::Kind kind)
{
    switch (kind) {
    case CiFinding::Kind::Broken: return "error";
    case CiFinding::Kind::Blocked: return "warning";
    case CiFinding::Kind::PermanentRedirect: return "note";
    }
    return "error";
}

constexpr char End[] = R"(]
    }
  ]
}
)";

// Each place's uri and each result's URL as shown are made once.
class ResultText
{
public:
    // ruleIndex: each kind's place in the log's rules.
    ResultText(const FolderPaths &fromRoot, const QHash<int, int> &ruleIndex)
        : m_fromRoot(fromRoot)
        , m_ruleIndex(ruleIndex)
    {
    }

    void append(QByteArray &out, const CiFinding &finding)
    {
        const CheckResult &result = *finding.result;
        out += R"({"ruleId": ")";
        out += ciRuleOf(finding.kind);
        out += R"(", "ruleIndex": )";
        appendNumber(out, m_ruleIndex.value(int(finding.kind)));
        out += R"(, "level": ")";
        out += levelOf(finding.kind);
        out += R"(", "message": {"text": )";
        appendJsonString(out, finding.placedMessage());
        out += '}';
        if (!finding.path.isEmpty()) {
            out += R"(, "locations": [{"physicalLocation": {"artifactLocation": {"uri": ")";
            out += uriOf(finding.path);
            out += R"(", "uriBaseId": "%SRCROOT%"})";
            if (finding.location.line > 0) {
                out += R"(, "region": {"startLine": )";
                appendNumber(out, finding.location.line);
                if (finding.location.column > 0) {
                    out += R"(, "startColumn": )";
                    appendNumber(out, finding.location.column);
                }
                out += '}';
            }
            out += "}}]";
        }
        // The key of a broken link's as it always was; the rule is in the hash.
        out += R"(, "partialFingerprints": {"korvelBrokenLink/v1": )";
        appendJsonString(out, finding.fingerprint);
        out += R"(}, "properties": {"url": )";
        if (&result != m_result) {
            m_result = &result;
            m_url = m_fromRoot.shownUrl(result.url); // a local file by its path
        }
        appendJsonString(out, m_url);
        out += R"(, "status": )";
        appendNumber(out, result.status);
        out += R"(, "category": )";
        appendJsonString(out, result.category);
        if (finding.kind == CiFinding::Kind::PermanentRedirect) {
            out += R"(, "finalUrl": )";
            appendJsonString(out, m_fromRoot.shownUrl(result.finalUrl));
        }
        out += "}}";
    }

private:
    // A relative reference: the path percent-encoded but its slashes.
    const QByteArray &uriOf(const QString &path)
    {
        auto found = m_uris.constFind(path);
        if (found == m_uris.cend())
            found = m_uris.insert(path, QUrl::toPercentEncoding(path, "/"));
        return *found;
    }

    const FolderPaths &m_fromRoot;
    const QHash<int, int> &m_ruleIndex;
    QHash<QString, QByteArray> m_uris;
    const CheckResult *m_result = nullptr;
    QString m_url;
};

} // namespace

QByteArray sarifReport(const QList<CheckResult> &broken, const FolderPaths &fromRoot, const QString &toolVersion,
                       bool interrupted)
{
    const QList<CiFinding> findings = ciFindings(broken, fromRoot);
    const qsizetype written = std::min(findings.size(), MostResults);
    QByteArray version;
    appendJsonString(version, toolVersion);
    qsizetype brokenPlaces = 0;
    bool anyBlocked = false;
    bool anyRedirect = false;
    for (const CiFinding &finding : findings) {
        brokenPlaces += finding.kind == CiFinding::Kind::Broken ? 1 : 0;
        anyBlocked = anyBlocked || finding.kind == CiFinding::Kind::Blocked;
        anyRedirect = anyRedirect || finding.kind == CiFinding::Kind::PermanentRedirect;
    }
    QHash<int, int> ruleIndex{{int(CiFinding::Kind::Broken), 0}};
    QByteArray moreRules;
    if (anyBlocked) {
        ruleIndex.insert(int(CiFinding::Kind::Blocked), int(ruleIndex.size()));
        moreRules += BlockedRule;
    }
    if (anyRedirect) {
        ruleIndex.insert(int(CiFinding::Kind::PermanentRedirect), int(ruleIndex.size()));
        moreRules += RedirectRule;
    }
    // The version last: no text of ours is in it.
    QByteArray log = QByteArray(Head)
                         .replace("@RULE@", CiRuleId)
                         .replace("@MORERULES@", moreRules)
                         // Every broken link's place, those written and those left out.
                         .replace("@PLACES@", QByteArray::number(brokenPlaces))
                         .replace("@LEFTOUT@", QByteArray::number(findings.size() - written))
                         // Written, but past what code scanning shows.
                         .replace("@NOTSHOWN@", QByteArray::number(std::max<qsizetype>(0, written - ResultsShown)))
                         // The run was stopped early: what is here is what it found by then.
                         .replace("@INTERRUPTED@", interrupted ? QByteArray(R"(, "interrupted": true)") : QByteArray())
                         .replace("@VERSION@", version);
    log.reserve(log.size() + written * 512 + 64);
    ResultText results(fromRoot, ruleIndex);
    for (qsizetype i = 0; i < written; ++i) {
        log += i == 0 ? "\n        " : ",\n        ";
        results.append(log, findings.at(i));
    }
    if (written > 0)
        log += "\n      ";
    return log + End;
}

QByteArray sarifDocument(const QList<CheckResult> &broken, const RunSummary &summary, const QString &toolVersion)
{
    return sarifReport(broken, FolderPaths::repositoryRoot(), toolVersion, summary.interrupted);
}
