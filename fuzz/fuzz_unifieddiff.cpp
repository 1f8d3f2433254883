// git's unified diff, as --changed-since reads it: a file's bytes are the
// repository's, so its changed and removed lines are anyone's. Properties:
// every span of changed lines starts at line 1 or later, holds a line at
// least and ends before the largest int; the lines kept, added and removed,
// are no more than the diff's bytes; each file's first changed line is one
// its ChangedLines says changed; and the fragment names of removed lines
// (read as Markdown or HTML, as the file's name says) are asked without
// fault.

#include "fuzzcheck.h"
#include "inputs/changedlines.h"
#include "inputs/diffhunks.h"

#include <QByteArray>

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView diff(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<FileDiff> files = parseUnifiedDiff(diff);
    qsizetype kept = 0;
    for (const FileDiff &file : files) {
        for (const LineSpan &span : file.lines) {
            FUZZ_CHECK(span.first >= 1);
            FUZZ_CHECK(span.count >= 1);
            FUZZ_CHECK(span.count <= std::numeric_limits<int>::max() - span.first);
        }
        kept += file.added.size() + file.removed.size();
    }
    FUZZ_CHECK(kept <= qsizetype(size));

    const QString root = QStringLiteral("/repo");
    const ChangedLines changes(root, files, {QStringLiteral("untracked/")});
    for (const FileDiff &file : files) {
        if (!file.path.isEmpty() && !file.lines.empty() && !file.path.startsWith(QStringLiteral("untracked/")))
            FUZZ_CHECK(changes.isChangedLine(root + u'/' + file.path, file.lines.front().first));
        if (!file.oldPath.isEmpty()) {
            for (const char *fragment : {"", "a", "user-content-x", "x-1", "%41", "top"})
                changes.touchesTarget(root + u'/' + file.oldPath, QString::fromLatin1(fragment));
        }
    }
    return 0;
}
