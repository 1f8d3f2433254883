#include "report/reportwriter.h"

#include "report/codeclimatereport.h"
#include "report/csvreport.h"
#include "report/githubreport.h"
#include "report/htmlreport.h"
#include "report/jsonlreport.h"
#include "report/jsonreport.h"
#include "report/junitreport.h"
#include "report/markdownreport.h"
#include "report/sarifreport.h"
#include "report/textreport.h"

#include <array>

namespace {

template<class Writer>
std::unique_ptr<FormatWriter> make(const FormatWriter::Settings &settings)
{
    return std::make_unique<Writer>(settings);
}

// Every format: its name, what it needs of the results, and its writer.
struct Format
{
    ReportFormat format;
    const char *name;
    ResultNeeds needs;
    std::unique_ptr<FormatWriter> (*make)(const FormatWriter::Settings &);
};

const std::array<Format, 10> Formats{{
    // The broken links by the page that holds them, as written there.
    {ReportFormat::Text, "text", {.brokenPlaces = true, .writtenLinks = true}, &make<TextWriter>},
    {ReportFormat::Json, "json", {.everyPlace = true}, &make<JsonWriter>},
    {ReportFormat::Jsonl, "jsonl", {.everyPlace = true, .completionOrder = true}, &make<JsonlWriter>},
    // Each URL where it was first found.
    {ReportFormat::Csv, "csv", {}, &make<CsvWriter>},
    // A suite per file, a failing case per broken link as written there:
    // every place of a URL that may be broken, which names the files whose
    // links all work too.
    {ReportFormat::Junit, "junit", {.brokenPlaces = true, .writtenLinks = true}, &make<JunitWriter>},
    // The broken links, each with every place it is on.
    {ReportFormat::Markdown, "markdown", {.brokenPlaces = true, .writtenLinks = true}, &make<MarkdownWriter>},
    // The broken links with every place, the others where first found.
    {ReportFormat::Html, "html", {.brokenPlaces = true, .writtenLinks = true}, &make<HtmlWriter>},
    // For CI systems: each place of a broken link, by the link as written
    // there.
    {ReportFormat::Sarif, "sarif", {.brokenPlaces = true, .writtenLinks = true}, &make<SarifWriter>},
    {ReportFormat::Github, "github", {.brokenPlaces = true, .writtenLinks = true}, &make<GithubWriter>},
    {ReportFormat::Codeclimate, "codeclimate", {.brokenPlaces = true, .writtenLinks = true}, &make<CodeclimateWriter>},
}};

const Format &formatOf(ReportFormat format)
{
    for (const Format &each : Formats) {
        if (each.format == format)
            return each;
    }
    Q_UNREACHABLE();
}

} // namespace

ReportWriter::ReportWriter(ReportFormat format, const FormatWriter::Settings &settings)
    : m_writer(formatOf(format).make(settings))
{
}

ReportWriter::~ReportWriter() = default;

ResultNeeds ReportWriter::needsOf(ReportFormat format)
{
    return formatOf(format).needs;
}

std::optional<ReportFormat> ReportWriter::formatNamed(QStringView name)
{
    for (const Format &each : Formats) {
        if (name == QLatin1StringView(each.name))
            return each.format;
    }
    return std::nullopt;
}

QStringList ReportWriter::formatNames()
{
    QStringList names;
    for (const Format &each : Formats)
        names.append(QLatin1StringView(each.name));
    return names;
}

void ReportWriter::add(const CheckResult &result)
{
    m_summary.count(result);
    m_writer->add(result);
}

void ReportWriter::finish(double seconds, bool interrupted)
{
    m_summary.seconds = seconds;
    m_summary.interrupted = interrupted;
    m_writer->finish(m_summary);
}
