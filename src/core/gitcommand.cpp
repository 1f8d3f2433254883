#include "core/gitcommand.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
constexpr qint64 MaxErrorBytes = 4096;

QStringList safeArguments(const QString &folder, const QStringList &arguments)
{
    // -c settings come before the command and win over every configuration
    // file. fsmonitor would run a program at each status or diff;
    // diff.external and textconv run programs over the files compared.
    QStringList all{QStringLiteral("-C"), folder,
                    QStringLiteral("-c"), QStringLiteral("core.fsmonitor=false"),
                    QStringLiteral("-c"), QStringLiteral("diff.external="),
                    QStringLiteral("-c"), QStringLiteral("core.quotePath=false")};
    all += arguments;
    return all;
}
} // namespace

GitAnswer runGit(const QString &folder, const QStringList &arguments, qint64 maxOutputBytes, int timeoutMs)
{
    GitAnswer answer;
    QProcess git;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("GIT_EXTERNAL_DIFF"));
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
