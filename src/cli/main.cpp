// korvel-check: the link checker for scripts and continuous integration.
#include "commandline.h"
#include "checkrun.h"
#include "korvelversion.h"
#include "progressbar.h"
#include "reportwriter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvel-check"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION));

    const QStringList arguments = app.arguments().mid(1);
    const ConfigChoice config = configChoice(arguments);
    ConfigReading settings;
    if (!config.path.isEmpty() && (config.named || QFileInfo::exists(config.path))) {
        settings = readConfigFile(config.path, configKeys());
        if (!settings.error.isEmpty())
            return failUsage(settings.error, false);
    }
    const ParsedCommandLine parsed = parseCommandLine(arguments, settings.settings, config.path);
    if (!parsed.error.isEmpty())
        return failUsage(parsed.error, true);
    const CheckOptions &options = parsed.options;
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

    ReportWriter writer(options.format, options.brokenOnly, stdout);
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
        QCoreApplication::exit(writer.summary().broken > 0 ? ExitBroken : ExitOk);
    });
    QTimer::singleShot(0, &run, &CheckRun::start);
    return app.exec();
}
