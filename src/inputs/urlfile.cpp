#include "inputs/urlfile.h"

#include "core/messagetext.h"
#include "harvest/linebuffer.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstring>
#include <stdexcept>

namespace {

// Why a file that LineBuffer could not load failed, asked of the file
// itself: LineBuffer says only that it failed. A pipe or a device is not
// opened again, which could wait for a writer or take what another reader
// is owed.
QString failureOf(const QString &path)
{
    const QString name = escapedForMessage(path);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return QStringLiteral("cannot read %1").arg(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open %1: %2").arg(name, fileFailureReason(file));
    // It opens now: reading it failed. Read it again for why.
    while (!file.read(256 * 1024).isEmpty()) {
    }
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read %1: %2").arg(name, fileFailureReason(file));
    return QStringLiteral("cannot read %1").arg(name);
}

} // namespace

bool loadUrlFile(LineBuffer &lines, const QString &path, QString *error)
{
    try {
        lines.loadFile(path);
        return true;
    } catch (const std::runtime_error &failure) {
        // The one refusal LineBuffer words for its capacity, as it says.
        if (std::strcmp(failure.what(), "Text exceeds memo capacity") == 0)
            *error = urlListTooLong(escapedForMessage(path), lines.capacity());
        else
            *error = failureOf(path);
        return false;
    }
}

QString urlListTooLong(const QString &name, qsizetype capacity)
{
    return QStringLiteral("%1 is too long: a list of URLs holds at most %2")
        .arg(name, QLocale::c().formattedDataSize(capacity, 0, QLocale::DataSizeIecFormat));
}
