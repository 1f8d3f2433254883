#include "cli/pathescape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>
#include <optional>

#include <unistd.h>

namespace {

// The system itself gives up after 40 links on one path (SYMLOOP_MAX).
constexpr int MaxLinks = 40;

bool isWithin(const QString &path, const QString &folder)
{
    return folder == u"/" || path == folder || path.startsWith(folder + u'/');
}

// What a symbolic link holds, as written in it; nothing for any other file.
// QFileInfo::symLinkTarget() tidies ".." away before the links in the target
// are followed, which can name another file than the system reaches.
std::optional<QString> linkText(const QString &path)
{
    char target[PATH_MAX];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    if (size < 0)
        return std::nullopt;
    return QFile::decodeName(QByteArray(target, qsizetype(size)));
}

// Where path leads from folder (a canonical path), with every link followed;
// empty when the links go round in a circle.
QString followed(const QString &folder, const QString &path)
{
    QStringList steps = path.split(u'/', Qt::SkipEmptyParts);
    QString here = folder;
    int links = 0;
    while (!steps.isEmpty()) {
        const QString step = steps.takeFirst();
        if (step == u".")
            continue;
        if (step == u"..") {
            // Every link up to here is followed, so the parent is the one
            // the system climbs to.
            here = here == u"/" ? here : QFileInfo(here).path();
            continue;
        }
        const QString next = here == u"/" ? u'/' + step : here + u'/' + step;
        const std::optional<QString> target = linkText(next);
        if (!target) {
            here = next;
            continue;
        }
        if (++links > MaxLinks)
            return {};
        steps = target->split(u'/', Qt::SkipEmptyParts) + steps;
        if (target->startsWith(u'/'))
            here = QStringLiteral("/");
    }
    return here;
}

} // namespace

PathEscape pathEscape(const QString &folder, const QString &path)
{
    if (QDir::isAbsolutePath(path))
        return PathEscape::Absolute;
    const QString tidied = QDir::cleanPath(path);
    if (tidied == u".." || tidied.startsWith(QStringLiteral("../")))
        return PathEscape::Parent;
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return PathEscape::SymbolicLink;
    const QString reached = followed(root, path);
    if (reached.isEmpty() || !isWithin(reached, root))
        return PathEscape::SymbolicLink;
    return PathEscape::None;
}
