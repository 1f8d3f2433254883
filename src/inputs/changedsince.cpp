#include "inputs/changedsince.h"

#include "core/gitcommand.h"
#include "core/messagetext.h"

namespace {

// What a shallow clone needs, as CI systems check out a pull request.
const QString FetchHint = QStringLiteral("hint: a shallow checkout has no history to compare with; fetch it "
                                         "(actions/checkout: fetch-depth: 0)");

// The most of a diff read: far more than a pull request's, bounded all the same.
constexpr qint64 MaxDiffBytes = qint64(64) * 1024 * 1024;

// git's own words for why it failed: its first line, without "fatal: ".
QString gitReason(const GitAnswer &answer)
{
    if (!answer.ran)
        return answer.failure;
    QString reason = QString::fromUtf8(answer.errorText).section(u'\n', 0, 0).trimmed();
    if (reason.startsWith(QStringLiteral("fatal: ")))
        reason = reason.mid(7);
    if (reason.isEmpty())
        reason = QStringLiteral("git exited with %1").arg(answer.exitCode);
    return escapedForMessage(reason);
}

QString firstLine(const QByteArray &output)
{
    return QString::fromUtf8(output).section(u'\n', 0, 0).trimmed();
}

} // namespace

ChangedSince changedSince(const QString &ref, const QString &folder)
{
    ChangedSince since;
    const QString option = QStringLiteral("--changed-since %1").arg(quotedForMessage(ref));
    const GitAnswer top = runGit(folder, {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
    if (!top.succeeded()) {
        since.error = top.ran ? QStringLiteral("%1 needs a git work tree: %2").arg(option, gitReason(top))
                              : QStringLiteral("%1: %2").arg(option, top.failure);
        return since;
    }
    const QString root = firstLine(top.output);
    // --end-of-options: a ref that starts with '-' is a name, never an option.
    const GitAnswer commit = runGit(root, {QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                           QStringLiteral("--quiet"), QStringLiteral("--end-of-options"),
                                           ref + QStringLiteral("^{commit}")});
    if (!commit.succeeded()) {
        since.error = commit.ran ? QStringLiteral("unknown revision %1\n%2").arg(quotedForMessage(ref), FetchHint)
                                 : QStringLiteral("%1: %2").arg(option, commit.failure);
        return since;
    }
    const GitAnswer base = runGit(root, {QStringLiteral("merge-base"), firstLine(commit.output),
                                         QStringLiteral("HEAD")});
    if (!base.succeeded()) {
        since.error = base.ran && base.exitCode == 1
                          ? QStringLiteral("no common history of %1 and HEAD\n%2").arg(quotedForMessage(ref), FetchHint)
                          : QStringLiteral("%1: %2").arg(option, gitReason(base));
        return since;
    }
    // The merge base against the work tree: what the commits since, the
    // index and the files not yet staged changed. Renames are a file
    // deleted and one added, so a link to the old name counts as touched;
    // a deleted file's lines are left out (every link to it is touched
    // anyway); prefixes and paths as git writes them whatever the
    // configuration says.
    const GitAnswer diff = runGit(root,
                                  {QStringLiteral("diff"), QStringLiteral("-U0"), QStringLiteral("--no-color"),
                                   QStringLiteral("--no-renames"), QStringLiteral("--irreversible-delete"),
                                   QStringLiteral("--no-relative"), QStringLiteral("--ignore-submodules"),
                                   QStringLiteral("--src-prefix=a/"), QStringLiteral("--dst-prefix=b/"),
                                   firstLine(base.output), QStringLiteral("--")},
                                  MaxDiffBytes);
    if (!diff.succeeded()) {
        since.error = QStringLiteral("%1: cannot read the diff: %2").arg(option, gitReason(diff));
        return since;
    }
    // What git does not track: every link of such a file is new. A folder
    // it knows nothing in is one line ("node_modules/"), not its files.
    const GitAnswer others = runGit(root, {QStringLiteral("ls-files"), QStringLiteral("-z"),
                                           QStringLiteral("--others"), QStringLiteral("--directory")},
                                    MaxDiffBytes);
    if (!others.succeeded()) {
        since.error = QStringLiteral("%1: cannot list the untracked files: %2").arg(option, gitReason(others));
        return since;
    }
    QStringList untracked;
    for (const QByteArray &name : others.output.split('\0')) {
        if (!name.isEmpty())
            untracked.append(QString::fromUtf8(name));
    }
    since.changes.emplace(root, parseUnifiedDiff(diff.output), untracked);
    return since;
}
