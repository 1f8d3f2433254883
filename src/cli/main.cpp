// korvel-check: the link checker for scripts and continuous integration.
#include "cli/commandline.h"
#include "run/checkrun.h"
#include "report/crawlsummary.h"
#include "korvelversion.h"
#include "report/dumplisting.h"
#include "cli/foundconfig.h"
#include "cli/helptext.h"
#include "core/messagetext.h"
#include "core/outputfile.h"
#include "cli/progressbar.h"
#include "cli/stopsignals.h"
#include "cli/tokenfile.h"
#include "cli/linkfixes.h"
#include "report/reportwriter.h"
#include "report/textsummary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitBroken = 1;
constexpr int ExitUsage = 2;

int failUsage(const QString &message, bool hint)
{
    QByteArray text = "korvel-check: " + message.toUtf8() + '\n';
    if (hint)
        text += "Try 'korvel-check --help' for more information.\n";
    std::fputs(text.constData(), stderr);
    return ExitUsage;
}

void tell(const QString &message)
{
    std::fputs(("korvel-check: " + message.toUtf8() + '\n').constData(), stderr);
}

// A run stopped by a signal exits as a shell says a process that signal
// ended: 130 after SIGINT, 143 after SIGTERM.
int exitAfter(int signalNumber)
{
    return 128 + signalNumber;
}

QString signalName(int signalNumber)
{
    return signalNumber == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT");
}

void tellUnwritten(const OutputFile &output)
{
    std::fputs(("korvel-check: cannot write " + output.name().toUtf8() + ": " + output.reason().toUtf8() + '\n')
                   .constData(),
               stderr);
}

// Whether the run failed its links: any broken, or blocked with --fail-on
// blocked.
bool failed(const RunSummary &summary, const CommandLineOptions &options)
{
    return summary.broken > 0 || (options.failOnBlocked && summary.blocked > 0);
}

// --help and --version: checked like a report.
int printText(const QByteArray &text)
{
    OutputFile out;
    if (out.open() && out.write(text) && out.commit())
        return ExitOk;
    tellUnwritten(out);
    return ExitUsage;
}

#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_LEAKS_CHECKED 1
#endif
#endif

// Ends the process once the run is over and everything is written: a large
// site's run holds millions of small pieces of memory, and handing them back
// one by one (the run's tables, the crawl's) only costs time. A sanitizer's
// build returns, so that its leak check still runs at exit.
int endProcess(int status)
{
#ifndef KORVEL_LEAKS_CHECKED
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
#endif
    return status;
}

// What --changed-since left out, under the summary: "12 links on unchanged
// lines not checked, 40 unchanged documents not read".
QByteArray changedSinceSummary(qsizetype links, int documents)
{
    QByteArray out = QByteArray::number(links) + (links == 1 ? " link" : " links") + " on unchanged lines not checked";
    if (documents > 0)
        out += ", " + QByteArray::number(documents) + (documents == 1 ? " unchanged document" : " unchanged documents")
               + " not read";
    return out + '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    // The loop wakes up for every answer on many sockets; Qt's own event
    // dispatcher costs less per wake-up than GLib's, which a batch program
    // needs for nothing.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvel-check"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION));

    const QStringList arguments = app.arguments().mid(1);
    const ConfigChoice config = configChoice(arguments);
    ConfigReading settings;
    if (config.named || (!config.path.isEmpty() && QFileInfo::exists(config.path))) {
        settings = readConfigFile(config.path, configKeys());
        if (settings.error.isEmpty() && !config.named)
            settings.error = foundConfigRefusal(settings.settings, configKeys(), config.path);
        if (!settings.error.isEmpty())
            return failUsage(settings.error, false);
    }
    const ParsedCommandLine parsed = parseCommandLine(arguments, settings.settings, config.path);
    if (!parsed.error.isEmpty())
        return failUsage(parsed.error, true);
    CommandLineOptions options = parsed.options;
    // Many servers refuse a request that does not say who is asking.
    if (options.userAgent.isEmpty())
        options.userAgent = "korvel-check/" KORVEL_VERSION;
    if (options.help)
        return printText(helpText().toUtf8());
    if (options.version)
        return printText("korvel-check " KORVEL_VERSION "\n");
    // GitHub links go through GitHub's API with GITHUB_TOKEN, unless
    // --github-token-file gave the token.
    if (options.githubToken.isEmpty()) {
        if (const QString refused = readTokenVariable("GITHUB_TOKEN", options.githubToken); !refused.isEmpty())
            return failUsage(refused, false);
    }

    options.needs = ReportWriter::needsOf(options.format);
    // A document changed after this is not mended: the run reads it later.
    const QDateTime runStart = QDateTime::currentDateTimeUtc();
    std::optional<LinkMends> mends;
    if (options.fix != CommandLineOptions::Fix::None && !options.dump) {
        options.needs.everyPlace = true; // each place of a link is mended
        mends.emplace(options.inputs, runStart);
    }
    CheckRun run(options);
    QString error;
    if (!run.prepare(&error))
        return failUsage(error, false);
    for (const QString &warning : run.warnings())
        std::fputs(("korvel-check: warning: " + warning.toUtf8() + '\n').constData(), stderr);

    // A report file, or a --dump listing, is replaced in one step when the run
    // ends; opening it now finds an unwritable place before any link is read.
    // --fix=diff's diff is what standard output gets: the report goes to
    // standard error then, unless it has a file of its own.
    OutputFile report(options.output, options.fix == CommandLineOptions::Fix::Diff && !options.dump
                                          ? OutputFile::Stream::Error
                                          : OutputFile::Stream::Output);
    if (!report.open()) {
        tellUnwritten(report);
        return ExitUsage;
    }
    std::unique_ptr<ProgressBar> progress;
    // From here on SIGINT and SIGTERM stop the run, which then writes what it
    // knows. While the inputs were read there was nothing to keep: a signal
    // ended the process at once.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopAsked, &run, [&](int signalNumber) {
        if (progress)
            progress->clear();
        tell(QStringLiteral("stopping (%1): the requests under way get %2 s to end; interrupt again to end at once")
                 .arg(signalName(signalNumber))
                 .arg(CheckRun::GraceMs / 1000));
        run.interrupt();
    });
    // A report that cannot be written stops the run at once: nothing more is
    // asked for results that would be lost, and nothing more is written.
    const auto stopUnwritten = [&] {
        QObject::disconnect(&run, nullptr, &app, nullptr);
        if (progress)
            progress->stop();
        tellUnwritten(report);
        QCoreApplication::exit(ExitUsage);
    };
    if (options.dump) {
        // The links found, and no check: the exit status says only that the
        // inputs were read and the listing written (or that it was stopped).
        QObject::connect(&run, &CheckRun::linkListed, &app, [&](const QString &url, const LinkSource &source) {
            if (!report.write(dumpLine(url, source)))
                stopUnwritten();
        });
        QObject::connect(&run, &CheckRun::finished, &app, [&] {
            if (!report.commit()) {
                stopUnwritten();
                return;
            }
            if (run.wasInterrupted())
                tell(QStringLiteral("interrupted by %1: only the links found so far are listed")
                         .arg(signalName(stopSignals.signalNumber())));
            QCoreApplication::exit(run.wasInterrupted() ? exitAfter(stopSignals.signalNumber()) : ExitOk);
        });
        QTimer::singleShot(0, &run, &CheckRun::start);
        return endProcess(app.exec());
    }

    const QByteArray noColor = qgetenv("NO_COLOR");
    const bool reportOnTerminal =
        options.output.isEmpty()
        && isatty(options.fix == CommandLineOptions::Fix::Diff ? STDERR_FILENO : STDOUT_FILENO);
    ReportWriter writer(options.format, {.out = &report,
                                         .brokenOnly = options.brokenOnly,
                                         .allPlaces = options.allPlaces,
                                         .toolVersion = QStringLiteral(KORVEL_VERSION),
                                         .verbose = options.verbose,
                                         .redirects = options.redirects,
                                         .colour = colourWanted(options.colour, reportOnTerminal, noColor)});
    if (options.progress && isatty(STDERR_FILENO))
        progress = std::make_unique<ProgressBar>(&run, stderr);

    QObject::connect(&run, &CheckRun::resultReady, &app, [&](const CheckResult &result) {
        if (progress)
            progress->clear();
        writer.add(result);
        if (mends)
            mends->add(result);
        if (report.failed())
            stopUnwritten();
    });
    QObject::connect(&run, &CheckRun::finished, &app, [&] {
        if (progress)
            progress->stop();
        // The cookie jar and the cache were written as the run ended; each
        // kept its old file when it could not be.
        bool allWritten = true;
        for (const QString &failure : {run.cookieJarError(), run.cacheError()}) {
            if (!failure.isEmpty()) {
                tell(failure);
                allWritten = false;
            }
        }
        writer.finish(run.elapsedSeconds(), run.wasInterrupted());
        if (!report.commit()) {
            stopUnwritten();
            return;
        }
        const int unchecked = run.knownCount() - run.reportedCount();
        if (run.wasInterrupted() && unchecked > 0)
            tell(QStringLiteral("interrupted by %1: the report holds %2 of the %3 URLs found; the others were not checked")
                     .arg(signalName(stopSignals.signalNumber()))
                     .arg(run.reportedCount())
                     .arg(run.knownCount()));
        else if (run.wasInterrupted())
            tell(QStringLiteral("interrupted by %1").arg(signalName(stopSignals.signalNumber())));
        else if (writer.summary().total == 0 && options.shard)
            std::fputs("korvel-check: none of the inputs' links falls in this shard\n", stderr);
        else if (writer.summary().total == 0 && !options.changedSince.isEmpty())
            tell(QStringLiteral("no links the change since %1 touched").arg(quotedForMessage(options.changedSince)));
        else if (writer.summary().total == 0)
            std::fputs("korvel-check: no links found in the inputs\n", stderr);
        // A crawl says where it stopped.
        for (const QString &note : run.crawlNotes())
            tell(note);
        // The run's summary: the text report's, on standard error, last.
        if (options.format == ReportFormat::Text) {
            const RunSummary &summary = writer.summary();
            std::optional<CrawlCounts> crawl;
            if (run.crawls())
                crawl = CrawlCounts{run.pagesRead(), summary.ok + summary.broken + summary.blocked, summary.broken,
                                    summary.skipped, summary.seconds, run.requestCount()};
            const TextStyle style(colourWanted(options.colour, isatty(STDERR_FILENO), noColor));
            std::fputs(textSummary(summary, style, crawl, {options.redirects, options.failOnBlocked}).constData(),
                       stderr);
        }
        // A run stopped early knows too little to mend anything by.
        if (mends && !run.wasInterrupted() && !fixLinks(*mends, options.fix == CommandLineOptions::Fix::Diff))
            allWritten = false;
        if (!options.changedSince.isEmpty())
            std::fputs(changedSinceSummary(run.unchangedLinks(), run.unchangedDocuments()).constData(), stderr);
        if (!allWritten)
            QCoreApplication::exit(ExitUsage);
        else if (run.wasInterrupted())
            QCoreApplication::exit(exitAfter(stopSignals.signalNumber()));
        else
            QCoreApplication::exit(failed(writer.summary(), options) ? ExitBroken : ExitOk);
    });
    QTimer::singleShot(0, &run, &CheckRun::start);
    return endProcess(app.exec());
}
