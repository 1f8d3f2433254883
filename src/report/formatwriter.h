#pragma once

#include "core/checkresult.h"
#include "core/outputfile.h"
#include "core/redirectpolicy.h"

#include <QByteArray>
#include <QString>

// One report format's writer. It is given every result in the order the run
// gives them out, then the counts, and writes to the report's output as
// the results come or once at the end. A new format is a writer like this
// and its row in the table of formats (reportwriter.cpp).
class FormatWriter
{
public:
    struct Settings
    {
        OutputFile *out = nullptr;
        bool brokenOnly = false; // list only broken results (the counts are all)
        bool allPlaces = false;  // the reports for people: every place of a broken link, not the first few
        QString toolVersion = {}; // the program's, which some formats name
        bool verbose = false;    // text: a line per result as it comes too
        RedirectPolicy redirects = RedirectPolicy::Ok; // text: Warn lists the permanent redirects
        bool colour = false;     // text: ANSI colours (the output is a terminal)
    };

    explicit FormatWriter(const Settings &settings)
        : m_settings(settings)
    {
    }
    virtual ~FormatWriter() = default;

    virtual void add(const CheckResult &result) = 0;
    virtual void finish(const RunSummary &summary) = 0;

protected:
    // Whether the result is one the report lists (--broken-only).
    bool listed(const CheckResult &result) const
    {
        return !m_settings.brokenOnly || result.verdict == CheckResult::Verdict::Broken;
    }
    void write(const QByteArray &bytes) { m_settings.out->write(bytes); }
    const Settings &settings() const { return m_settings; }

private:
    Settings m_settings;
};

// A writer that keeps the results it lists and writes one whole document
// at the end, made by `document`.
template<QByteArray (*Document)(const QList<CheckResult> &, const RunSummary &, const QString &toolVersion)>
class DocumentWriter : public FormatWriter
{
public:
    using FormatWriter::FormatWriter;
    void add(const CheckResult &result) override
    {
        if (listed(result))
            m_results.append(result);
    }
    void finish(const RunSummary &summary) override { write(Document(m_results, summary, settings().toolVersion)); }

private:
    QList<CheckResult> m_results;
};

// A writer of the broken links alone (and the blocked ones and permanent
// redirects, Reported says which), what the formats for CI systems tell: it
// keeps those (not every result, as a DocumentWriter does) and writes one
// whole document at the end, made by `document`.
template<QByteArray (*Document)(const QList<CheckResult> &broken, const RunSummary &, const QString &toolVersion),
         bool (*Reported)(const CheckResult &)>
class BrokenLinksWriter : public FormatWriter
{
public:
    using FormatWriter::FormatWriter;
    void add(const CheckResult &result) override
    {
        if (Reported(result))
            m_broken.append(result);
    }
    void finish(const RunSummary &summary) override { write(Document(m_broken, summary, settings().toolVersion)); }

private:
    QList<CheckResult> m_broken;
};
