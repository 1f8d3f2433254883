#pragma once

#include "core/checkresult.h"
#include "report/formatwriter.h"

#include <QByteArray>

// Fields and their order are the same in every format and documented in
// --help; keep them stable, scripts read them.

// csv: the header record, and one record per result (RFC 4180, CR LF).
QByteArray csvHeader();
QByteArray csvRecord(const CheckResult &result);
// The same record, appended to out.
void appendCsvRecord(QByteArray &out, const CheckResult &result);

// The CSV report: the header, then a record per listed result as it comes.
class CsvWriter : public FormatWriter
{
public:
    using FormatWriter::FormatWriter;
    void add(const CheckResult &result) override;
    void finish(const RunSummary &summary) override;

private:
    bool m_headerWritten = false;
    QByteArray m_row; // the record being written, its capacity kept from record to record
};
