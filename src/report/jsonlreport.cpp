#include "report/jsonlreport.h"

#include "report/jsonreport.h"

#include <QJsonDocument>

QByteArray jsonlLine(const CheckResult &result)
{
    // QJsonObject sorts its keys; "index" leads, so that a line read by eye
    // starts with where the result belongs.
    const QByteArray fields = QJsonDocument(jsonResult(result)).toJson(QJsonDocument::Compact);
    return "{\"index\":" + QByteArray::number(result.index) + ',' + fields.sliced(1) + '\n';
}

void JsonlWriter::finish(const RunSummary &summary)
{
    if (summary.interrupted)
        write("{\"interrupted\":true}\n");
}

void JsonlWriter::add(const CheckResult &result)
{
    if (listed(result))
        write(jsonlLine(result));
}
