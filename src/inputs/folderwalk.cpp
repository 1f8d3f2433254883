#include "inputs/folderwalk.h"

#include "inputs/documentkind.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

void walk(const QString &folder, QSet<QString> &visited, QStringList &files)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString path = folder.endsWith(u'/') ? folder + entry.fileName() : folder + u'/' + entry.fileName();
        if (entry.isDir())
            walk(path, visited, files);
        else if (isSiteDocument(entry.fileName()))
            files.append(path);
    }
}

void match(const QString &base, const QStringList &parts, qsizetype index, QStringList &found)
{
    const auto join = [&](const QString &name) {
        return base.isEmpty() ? name : base.endsWith(u'/') ? base + name : base + u'/' + name;
    };
    if (index == parts.size()) {
        found.append(base);
        return;
    }
    const QString &part = parts.at(index);
    if (!isGlobPattern(part)) {
        const QString path = join(part);
        if (QFileInfo::exists(path))
            match(path, parts, index + 1, found);
        return;
    }
    const QDir dir(base.isEmpty() ? QStringLiteral(".") : base);
    QDir::Filters filters = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
    if (part.startsWith(u'.'))
        filters |= QDir::Hidden;
    if (part == u"**") {
        match(base, parts, index + 1, found); // no folder at all; symbolic links are not descended
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
            match(join(name), parts, index, found);
        return;
    }
    const QRegularExpression anchored(QRegularExpression::wildcardToRegularExpression(part));
    for (const QString &name : dir.entryList(filters, QDir::Name)) {
        if (anchored.match(name).hasMatch())
            match(join(name), parts, index + 1, found);
    }
}

} // namespace

QStringList siteDocumentsUnder(const QString &folder)
{
    QSet<QString> visited;
    QStringList files;
    walk(folder, visited, files);
    return files;
}

bool isGlobPattern(const QString &argument)
{
    return argument.contains(u'*') || argument.contains(u'?') || argument.contains(u'[');
}

QStringList pathsMatching(const QString &pattern)
{
    QStringList parts = pattern.split(u'/', Qt::SkipEmptyParts);
    QStringList found;
    match(pattern.startsWith(u'/') ? QStringLiteral("/") : QString(), parts, 0, found);
    found.removeDuplicates(); // "**/**" reaches a path more than once
    found.sort();
    return found;
}
