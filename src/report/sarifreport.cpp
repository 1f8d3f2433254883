#include "report/sarifreport.h"

#include "report/resultlocation.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

const QString RuleId = QStringLiteral("broken-link");

// An artifact's URI: a web page's address as it is, an absolute file as a
// file: URL, a relative one as a relative reference (code-scanning views
// resolve it against the repository's root).
QString artifactUri(const ResultLocation &location)
{
    if (location.kind == ResultLocation::Kind::WebPage)
        return location.where;
    const QString path = QDir::fromNativeSeparators(location.where);
    if (QDir::isAbsolutePath(path))
        return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    QString relative = path;
    while (relative.startsWith(QStringLiteral("./")))
        relative.remove(0, 2);
    return QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
}

QString messageText(const CheckResult &result)
{
    QString text = QStringLiteral("Broken link: %1").arg(result.url);
    if (result.status > 0)
        text += QStringLiteral(" (%1 %2)").arg(QString::number(result.status), result.category);
    if (!result.detail.isEmpty())
        text += QStringLiteral(": ") + result.detail;
    return text;
}

QJsonObject locationObject(const ResultLocation &location)
{
    QJsonObject physical{{QStringLiteral("artifactLocation"), QJsonObject{{QStringLiteral("uri"), artifactUri(location)}}}};
    if (location.line > 0) {
        QJsonObject region{{QStringLiteral("startLine"), location.line}};
        if (location.column > 0)
            region.insert(QStringLiteral("startColumn"), location.column);
        physical.insert(QStringLiteral("region"), region);
    }
    return QJsonObject{{QStringLiteral("physicalLocation"), physical}};
}

} // namespace

QByteArray sarifReport(const QList<CheckResult> &results, const QString &toolVersion, bool interrupted)
{
    QJsonArray sarifResults;
    for (const CheckResult &result : results) {
        if (result.verdict != CheckResult::Verdict::Broken)
            continue;
        QJsonArray locations;
        for (const ResultLocation &location : resultLocations(result)) {
            if (location.kind == ResultLocation::Kind::File || location.kind == ResultLocation::Kind::WebPage)
                locations.append(locationObject(location));
        }
        QJsonObject entry{
            {QStringLiteral("ruleId"), RuleId},
            {QStringLiteral("ruleIndex"), 0},
            {QStringLiteral("level"), QStringLiteral("error")},
            {QStringLiteral("message"), QJsonObject{{QStringLiteral("text"), messageText(result)}}},
            {QStringLiteral("properties"), QJsonObject{
                {QStringLiteral("url"), result.url},
                {QStringLiteral("status"), result.status},
                {QStringLiteral("category"), result.category},
            }},
        };
        if (!locations.isEmpty())
            entry.insert(QStringLiteral("locations"), locations);
        sarifResults.append(entry);
    }
    const QJsonObject rule{
        {QStringLiteral("id"), RuleId},
        {QStringLiteral("name"), QStringLiteral("BrokenLink")},
        {QStringLiteral("shortDescription"), QJsonObject{{QStringLiteral("text"), QStringLiteral("A link that does not work")}}},
        {QStringLiteral("fullDescription"),
         QJsonObject{{QStringLiteral("text"), QStringLiteral("The link's target answered with an error status, did not "
                                                             "answer, or is no usable URL.")}}},
        {QStringLiteral("helpUri"), QStringLiteral("https://korvel.example/korvel-check/broken-link")},
        {QStringLiteral("defaultConfiguration"), QJsonObject{{QStringLiteral("level"), QStringLiteral("error")}}},
    };
    const QJsonObject driver{
        {QStringLiteral("name"), QStringLiteral("korvel-check")},
        {QStringLiteral("version"), toolVersion},
        {QStringLiteral("informationUri"), QStringLiteral("https://korvel.example/korvel-check")},
        {QStringLiteral("rules"), QJsonArray{rule}},
    };
    QJsonObject run{
        {QStringLiteral("tool"), QJsonObject{{QStringLiteral("driver"), driver}}},
        // Columns count characters, as the other reports show them.
        {QStringLiteral("columnKind"), QStringLiteral("unicodeCodePoints")},
        {QStringLiteral("results"), sarifResults},
    };
    if (interrupted)
        run.insert(QStringLiteral("properties"), QJsonObject{{QStringLiteral("interrupted"), true}});
    const QJsonObject log{
        {QStringLiteral("$schema"), QStringLiteral("https://json.schemastore.org/sarif-2.1.0.json")},
        {QStringLiteral("version"), QStringLiteral("2.1.0")},
        {QStringLiteral("runs"), QJsonArray{run}},
    };
    return QJsonDocument(log).toJson(QJsonDocument::Indented);
}

QByteArray sarifDocument(const QList<CheckResult> &results, const RunSummary &summary, const QString &toolVersion)
{
    return sarifReport(results, toolVersion, summary.interrupted);
}
