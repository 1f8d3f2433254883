#include "inputs/gitignored.h"

#include "core/gitcommand.h"
#include "core/messagetext.h"
#include "core/repositoryroot.h"

namespace {
// Git names each ignored folder once, so its answer stays small even for a
// tree of dependencies; a repository that ignores more than this many bytes'
// worth of single files is no place to honour it.
constexpr qint64 MaxAnswerBytes = qint64(64) * 1024 * 1024;
constexpr int TimeoutMs = 30'000;
} // namespace

GitIgnored GitIgnored::ask(const QString &folder, QString *warning)
{
    GitIgnored ignored;
    // Outside every work tree git has nothing to say, and starting it for
    // each folder walked costs a process: the file system answers first.
    if (workTreeRoot(folder).isEmpty())
        return ignored;
    // Untracked paths the ignore rules match, a wholly ignored folder as
    // one "name/"; paths relative to `folder`. A tracked file is never
    // ignored, as git has it.
    const GitAnswer answer = runGit(folder,
                                    {QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("--others"),
                                     QStringLiteral("--ignored"), QStringLiteral("--exclude-standard"),
                                     QStringLiteral("--directory")},
                                    MaxAnswerBytes, TimeoutMs);
    if (!answer.ran) {
        // Not installed: nothing to honour. Past its limits: say so.
        if (!answer.failure.startsWith(QStringLiteral("cannot run git")) && warning)
            *warning = QStringLiteral("cannot ask git what %1 ignores: %2; nothing in it is ignored")
                           .arg(escapedForMessage(folder), answer.failure);
        return ignored;
    }
    if (answer.exitCode != 0) {
        if (!answer.errorText.contains("not a git repository") && warning) {
            const QByteArray firstLine = answer.errorText.trimmed().split('\n').value(0);
            *warning = QStringLiteral("cannot ask git what %1 ignores: %2; nothing in it is ignored")
                           .arg(escapedForMessage(folder), escapedForMessage(QString::fromUtf8(firstLine)));
        }
        return ignored;
    }
    for (const QByteArray &entry : answer.output.split('\0')) {
        if (entry.isEmpty())
            continue;
        // "./": the folder asked in is ignored itself. It was named to be
        // checked, so what it holds is.
        if (entry == "./")
            return GitIgnored();
        if (entry.endsWith('/'))
            ignored.m_folders.insert(QString::fromUtf8(entry.chopped(1)));
        else
            ignored.m_files.insert(QString::fromUtf8(entry));
    }
    return ignored;
}
