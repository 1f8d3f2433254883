#include "report/codeclimatereport.h"

#include "report/cifindings.h"
#include "report/folderpaths.h"
#include "report/jsontext.h"
#include "report/reportbytes.h"

#include <algorithm>

namespace {

const char *severityOf(CiFinding::Kind kind)
{
    switch (kind) {
    case CiFinding::Kind::Broken: return "major";
    case CiFinding::Kind::Blocked: return "minor";
    case CiFinding::Kind::PermanentRedirect: return "info";
    }
    return "major";
}

} // namespace

QByteArray codeclimateReport(const QList<CheckResult> &broken, const FolderPaths &fromRoot)
{
    const QList<CiFinding> findings = ciFindings(broken, fromRoot);
    QByteArray issues = "[";
    issues.reserve(findings.size() * 384 + 8);
    for (const CiFinding &finding : findings) {
        if (finding.path.isEmpty())
            continue;
        issues += issues.size() == 1 ? "\n  " : ",\n  ";
        issues += R"({"type": "issue", "check_name": ")";
        issues += ciRuleOf(finding.kind);
        issues += R"(", "description": )";
        appendJsonString(issues, finding.message);
        issues += R"(, "categories": ["Bug Risk"], "severity": ")";
        issues += severityOf(finding.kind);
        issues += R"(", "fingerprint": )";
        appendJsonString(issues, finding.fingerprint);
        issues += R"(, "location": {"path": )";
        appendJsonString(issues, finding.path);
        issues += R"(, "lines": {"begin": )";
        appendNumber(issues, std::max(1, finding.location.line));
        issues += "}}}";
    }
    return issues + (issues.size() == 1 ? "]\n" : "\n]\n");
}

QByteArray codeclimateDocument(const QList<CheckResult> &broken, const RunSummary &, const QString &)
{
    return codeclimateReport(broken, FolderPaths::repositoryRoot());
}
