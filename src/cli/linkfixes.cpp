#include "cli/linkfixes.h"

#include "core/messagetext.h"
#include "core/outputfile.h"
#include "mend/unifieddiff.h"

#include <cstdio>

namespace {

void tell(const QString &message)
{
    std::fputs(("korvel-check: " + message.toUtf8() + '\n').constData(), stderr);
}

} // namespace

bool fixLinks(const LinkMends &mends, bool diffOnly)
{
    QStringList warnings;
    const QList<LinkMends::MendedFile> files = mends.mend(warnings);
    for (const QString &warning : warnings)
        tell(QStringLiteral("warning: ") + warning);
    if (diffOnly) {
        OutputFile out;
        bool written = out.open();
        for (const LinkMends::MendedFile &file : files)
            written = written && out.write(unifiedDiff(LinkMends::diffName(file), file.before, file.after));
        if (written && out.commit())
            return true;
        tell(QStringLiteral("cannot write %1: %2").arg(out.name(), out.reason()));
        return false;
    }
    int links = 0;
    int written = 0;
    bool allWritten = true;
    for (const LinkMends::MendedFile &file : files) {
        if (!LinkMends::unchangedSinceRead(file)) {
            tell(QStringLiteral("warning: %1 not mended: it changed while it was mended").arg(escapedForMessage(file.name)));
            continue;
        }
        // In one step, with the file's permissions (QSaveFile keeps them).
        if (const QString why = OutputFile::writeWhole(file.path, file.after); !why.isEmpty()) {
            tell(QStringLiteral("cannot write %1: %2").arg(escapedForMessage(file.name), why));
            allWritten = false;
            continue;
        }
        links += file.links;
        ++written;
    }
    if (links > 0)
        tell(QStringLiteral("mended %1 %2 in %3 %4")
                 .arg(links)
                 .arg(links == 1 ? QStringLiteral("link") : QStringLiteral("links"))
                 .arg(written)
                 .arg(written == 1 ? QStringLiteral("file") : QStringLiteral("files")));
    return allWritten;
}

