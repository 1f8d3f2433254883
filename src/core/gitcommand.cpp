#include "core/gitcommand.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
constexpr qint64 MaxErrorBytes = 4096;

QStringList safeArguments(const QString &folder, const QStringList &arguments)
{
    // -c settings come before the command and win over every configuration
    // file. fsmonitor would run a program at each status or diff.
    QStringList all{QStringLiteral("-C"), folder,
                    QStringLiteral("-c"), QStringLiteral("core.fsmonitor=false"),
                    QStringLiteral("-c"), QStringLiteral("core.quotePath=false")};
    all += arguments;
    // An external diff (diff.external) and a text conversion
    // (diff.NAME.textconv) run programs over the files a patch shows; no
    // setting turns them off (an empty diff.external is a program named ""
    // that cannot be run, and fails every diff), the command's own options do.
    const QString command = arguments.value(0);
    if (command == u"diff" || command == u"log" || command == u"show") {
        const qsizetype afterCommand = all.size() - arguments.size() + 1;
        all.insert(afterCommand, QStringLiteral("--no-textconv"));
        all.insert(afterCommand, QStringLiteral("--no-ext-diff"));
    }
    return all;
}

GitAnswer runOnce(const QString &folder, const QStringList &arguments, const QProcessEnvironment &environment,
                  qint64 maxOutputBytes, int timeoutMs)
{
    GitAnswer answer;
    QProcess git;
    git.setProcessEnvironment(environment);
    git.setStandardInputFile(QProcess::nullDevice());
    git.start(QStringLiteral("git"), safeArguments(folder, arguments));
    if (!git.waitForStarted(timeoutMs)) {
        answer.failure = QStringLiteral("cannot run git: %1").arg(git.errorString().toLower());
        return answer;
    }
    QElapsedTimer clock;
    clock.start();
    bool tooMuch = false;
    while (git.state() != QProcess::NotRunning) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            break;
        git.waitForReadyRead(int(std::min<qint64>(left, 1000)));
        answer.output += git.readAllStandardOutput();
        const QByteArray error = git.readAllStandardError();
        if (answer.errorText.size() < MaxErrorBytes)
            answer.errorText += error.left(MaxErrorBytes - answer.errorText.size());
        if (answer.output.size() > maxOutputBytes) {
            tooMuch = true;
            break;
        }
    }
    if (git.state() != QProcess::NotRunning) {
        git.kill();
        git.waitForFinished(5000);
        answer.failure = tooMuch ? QStringLiteral("git wrote more than %1 MiB").arg(maxOutputBytes / (1024 * 1024))
                                 : QStringLiteral("git did not answer within %1 s").arg(timeoutMs / 1000);
        answer.output.clear();
        return answer;
    }
    answer.output += git.readAllStandardOutput();
    if (answer.output.size() > maxOutputBytes) {
        answer.failure = QStringLiteral("git wrote more than %1 MiB").arg(maxOutputBytes / (1024 * 1024));
        answer.output.clear();
        return answer;
    }
    if (answer.errorText.size() < MaxErrorBytes)
        answer.errorText += git.readAllStandardError().left(MaxErrorBytes - answer.errorText.size());
    if (git.exitStatus() != QProcess::NormalExit) {
        answer.failure = QStringLiteral("git ended abnormally");
        return answer;
    }
    answer.ran = true;
    answer.exitCode = git.exitCode();
    return answer;
}

// A diff or a status reads the work tree's files through the filter drivers
// the repository's attributes name (filter.NAME.clean, .process), programs
// its configuration gives. Each driver configured is emptied for the
// command, in the configuration the environment adds
// (GIT_CONFIG_COUNT, after any the caller's environment has), which wins
// over the repository's; a file of such a driver is then compared as it is.
void withoutFilters(const QString &folder, const QStringList &arguments, QProcessEnvironment &environment,
                    int timeoutMs)
{
    const QString command = arguments.value(0);
    if (command != u"diff" && command != u"status")
        return;
    const GitAnswer names = runOnce(folder,
                                    {QStringLiteral("config"), QStringLiteral("-z"), QStringLiteral("--name-only"),
                                     QStringLiteral("--get-regexp"), QStringLiteral("^filter\\.")},
                                    environment, 1024 * 1024, timeoutMs);
    QStringList drivers;
    for (const QByteArray &name : names.output.split('\0')) {
        const qsizetype first = name.indexOf('.');
        const qsizetype last = name.lastIndexOf('.');
        if (first > 0 && last > first + 1) {
            const QString driver = QString::fromUtf8(name.mid(first + 1, last - first - 1));
            if (!drivers.contains(driver))
                drivers.append(driver);
        }
    }
    int count = environment.value(QStringLiteral("GIT_CONFIG_COUNT")).toInt();
    const auto set = [&](const QString &key, const QString &value) {
        environment.insert(QStringLiteral("GIT_CONFIG_KEY_%1").arg(count), key);
        environment.insert(QStringLiteral("GIT_CONFIG_VALUE_%1").arg(count), value);
        ++count;
    };
    for (const QString &driver : std::as_const(drivers)) {
        for (const char *key : {"clean", "smudge", "process"})
            set(QStringLiteral("filter.%1.%2").arg(driver, QLatin1StringView(key)), QString());
        set(QStringLiteral("filter.%1.required").arg(driver), QStringLiteral("false"));
    }
    if (!drivers.isEmpty())
        environment.insert(QStringLiteral("GIT_CONFIG_COUNT"), QString::number(count));
}

} // namespace

GitAnswer runGit(const QString &folder, const QStringList &arguments, qint64 maxOutputBytes, int timeoutMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("GIT_EXTERNAL_DIFF"));
    withoutFilters(folder, arguments, environment, timeoutMs);
    return runOnce(folder, arguments, environment, maxOutputBytes, timeoutMs);
}
