#pragma once

#include "core/checkresult.h"
#include "report/formatwriter.h"

#include <QByteArray>

// jsonl: one result as one line of compact JSON, the fields of json's results
// with "index" first, and a line break.
QByteArray jsonlLine(const CheckResult &result);
void appendJsonlLine(QByteArray &out, const CheckResult &result);

// JSON Lines: a line per listed result, as soon as it is known.
class JsonlWriter : public FormatWriter
{
public:
    using FormatWriter::FormatWriter;
    void add(const CheckResult &result) override;
    // Every line is a result, but for a last {"interrupted":true} when the run
    // was stopped early; the exit status tells the rest.
    void finish(const RunSummary &summary) override;

private:
    QByteArray m_line; // the line being written, its capacity kept from line to line
};
