// korvel-check: the link checker for scripts and continuous integration.
#include "commandline.h"
#include "checkrun.h"
#include "crawlsummary.h"
#include "korvelversion.h"
#include "dumplisting.h"
#include "foundconfig.h"
#include "progressbar.h"
#include "reportwriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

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
    CheckOptions options = parsed.options;
    // Many servers refuse a request that does not say who is asking.
    if (options.userAgent.isEmpty())
        options.userAgent = "korvel-check/" KORVEL_VERSION;
    if (options.help) {
        std::fputs(helpText().toUtf8().constData(), stdout);
        return ExitOk;
    }
    if (options.version) {
        std::fputs("korvel-check " KORVEL_VERSION "\n", stdout);
        return ExitOk;
    }

    CheckRun run(options);
    QString error;
    if (!run.prepare(&error))
        return failUsage(error, false);
    for (const QString &warning : run.warnings())
        std::fputs(("korvel-check: warning: " + warning.toUtf8() + '\n').constData(), stderr);

    // A report file, or a --dump listing, is replaced in one step when the run
    // ends; opening it now finds an unwritable place before any link is read.
    QFile standardOutput;
    QSaveFile reportFile(options.output);
    QIODevice *out = &standardOutput;
    if (options.output.isEmpty()) {
        standardOutput.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    } else {
        if (!reportFile.open(QIODevice::WriteOnly))
            return failUsage(QStringLiteral("cannot write %1: %2").arg(options.output, reportFile.errorString()), false);
        out = &reportFile;
    }
    if (options.dump) {
        // The links found, and no check: the exit status says only that the
        // inputs were read and the listing written.
        // Standard output through stdio's buffer: a site has millions of links.
        QObject::connect(&run, &CheckRun::linkListed, &app, [&](const QString &url, const LinkSource &source) {
            const QByteArray line = dumpLine(url, source);
            if (options.output.isEmpty())
                std::fputs(line.constData(), stdout);
            else
                reportFile.write(line);
        });
        QObject::connect(&run, &CheckRun::finished, &app, [&] {
            if (!options.output.isEmpty() && !reportFile.commit()) {
                std::fputs(("korvel-check: cannot write " + options.output.toUtf8() + ": "
                            + reportFile.errorString().toUtf8() + '\n').constData(), stderr);
                QCoreApplication::exit(ExitUsage);
                return;
            }
            QCoreApplication::exit(ExitOk);
        });
        QTimer::singleShot(0, &run, &CheckRun::start);
        return endProcess(app.exec());
    }

    ReportWriter writer(options.format, options.brokenOnly, out, QStringLiteral(KORVEL_VERSION));
    std::unique_ptr<ProgressBar> progress;
    if (options.progress && isatty(STDERR_FILENO))
        progress = std::make_unique<ProgressBar>(&run, stderr);

    QObject::connect(&run, &CheckRun::resultReady, &app, [&](const CheckResult &result) {
        if (progress)
            progress->clear();
        writer.add(result);
    });
    QObject::connect(&run, &CheckRun::finished, &app, [&] {
        if (progress)
            progress->stop();
        writer.finish(run.elapsedSeconds());
        if (!options.output.isEmpty() && !reportFile.commit()) {
            std::fputs(("korvel-check: cannot write " + options.output.toUtf8() + ": "
                        + reportFile.errorString().toUtf8() + '\n').constData(), stderr);
            QCoreApplication::exit(ExitUsage);
            return;
        }
        if (!run.cookieJarError().isEmpty())
            std::fputs(("korvel-check: " + run.cookieJarError().toUtf8() + '\n').constData(), stderr);
        if (!run.cacheError().isEmpty())
            std::fputs(("korvel-check: warning: " + run.cacheError().toUtf8() + '\n').constData(), stderr);
        if (writer.summary().total == 0 && options.shard)
            std::fputs("korvel-check: none of the inputs' links falls in this shard\n", stderr);
        else if (writer.summary().total == 0)
            std::fputs("korvel-check: no links found in the inputs\n", stderr);
        // A crawl says where it stopped, and sums up on standard error.
        for (const QString &note : run.crawlNotes())
            std::fputs(("korvel-check: " + note.toUtf8() + '\n').constData(), stderr);
        if (run.crawls() && options.format == CheckOptions::Format::Text) {
            const RunSummary &summary = writer.summary();
            const CrawlCounts counts{run.pagesRead(), summary.ok + summary.broken, summary.broken, summary.skipped,
                                     summary.seconds, run.requestCount()};
            std::fputs(crawlSummaryLine(counts).constData(), stderr);
        }
        QCoreApplication::exit(writer.summary().broken > 0 ? ExitBroken : ExitOk);
    });
    QTimer::singleShot(0, &run, &CheckRun::start);
    return endProcess(app.exec());
}
