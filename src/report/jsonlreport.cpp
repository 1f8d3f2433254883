#include "report/jsonlreport.h"

#include "report/jsonbytes.h"
#include "report/reportbytes.h"

void appendJsonlLine(QByteArray &out, const CheckResult &result)
{
    // The other keys are in QJsonObject's order; "index" leads, so that a
    // line read by eye starts with where the result belongs.
    out += "{\"index\":";
    appendNumber(out, result.index);
    out += ',';
    appendJsonResultFields(out, result, -1);
    out += "}\n";
}

QByteArray jsonlLine(const CheckResult &result)
{
    QByteArray line;
    appendJsonlLine(line, result);
    return line;
}

void JsonlWriter::finish(const RunSummary &summary)
{
    if (summary.interrupted)
        write("{\"interrupted\":true}\n");
}

void JsonlWriter::add(const CheckResult &result)
{
    if (!listed(result))
        return;
    m_line.truncate(0);
    appendJsonlLine(m_line, result);
    write(m_line);
}
