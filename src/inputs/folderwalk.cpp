#include "inputs/folderwalk.h"

#include "inputs/documentkind.h"
#include "inputs/inputfilter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

QString joined(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// What the user's rules leave out of one walk or glob: git's answer for
// the work tree the walk is in, with paths relative to where it was asked.
struct WalkRules
{
    InputFilter *filter = nullptr; // null: nothing is left out
    const GitIgnored *git = nullptr;
    bool *leftOut = nullptr; // set when anything was

    bool leavesOut(const QString &path, const QString &gitRelative, bool isFolder) const
    {
        if (!filter)
            return false;
        if ((git && git->ignores(gitRelative, isFolder)) || filter->excludes(path)) {
            *leftOut = true;
            return true;
        }
        return false;
    }
    // A work tree of its own (a submodule, a repository checked out inside
    // another) has its own rules: git is asked there too.
    bool startsWorkTree(const QString &folder) const
    {
        return filter && filter->honoursGit() && QFileInfo::exists(folder + QStringLiteral("/.git"));
    }
};

void walk(const QString &folder, const QString &gitPrefix, QSet<QString> &visited, QStringList &files,
          WalkRules here)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    QString prefix = gitPrefix;
    if (!gitPrefix.isEmpty() && here.startsWorkTree(folder)) {
        here.git = &here.filter->gitIgnoredIn(folder);
        prefix.clear();
    }
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const bool isFolder = entry.isDir();
        if (!isFolder && !isSiteDocument(name))
            continue;
        const QString path = joined(folder, name);
        if (here.leavesOut(path, prefix + name, isFolder))
            continue;
        if (isFolder)
            walk(path, prefix + name + u'/', visited, files, here);
        else
            files.append(path);
    }
}

// `fixed`: the glob's folder before its first wildcard, where git was
// asked; what lies beyond it is what the glob found, and the rules judge it.
void match(const QString &base, const QStringList &parts, qsizetype index, QString fixed, WalkRules rules,
           QStringList &found)
{
    if (rules.filter && base.size() > fixed.size()) {
        const QString relative = fixed.isEmpty() ? base : base.mid(fixed.size() + (fixed.endsWith(u'/') ? 0 : 1));
        const bool isFolder = QFileInfo(base).isDir();
        if (rules.leavesOut(base, relative, isFolder))
            return;
        if (isFolder && rules.startsWorkTree(base)) {
            rules.git = &rules.filter->gitIgnoredIn(base);
            fixed = base;
        }
    }
    if (index == parts.size()) {
        found.append(base);
        return;
    }
    const QString &part = parts.at(index);
    if (!isGlobPattern(part)) {
        const QString path = joined(base, part);
        if (QFileInfo::exists(path))
            match(path, parts, index + 1, fixed, rules, found);
        return;
    }
    const QDir dir(base.isEmpty() ? QStringLiteral(".") : base);
    QDir::Filters filters = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
    if (part.startsWith(u'.'))
        filters |= QDir::Hidden;
    if (part == u"**") {
        match(base, parts, index + 1, fixed, rules, found); // no folder at all; symbolic links are not descended
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
            match(joined(base, name), parts, index, fixed, rules, found);
        return;
    }
    const QRegularExpression anchored(QRegularExpression::wildcardToRegularExpression(part));
    for (const QString &name : dir.entryList(filters, QDir::Name)) {
        if (anchored.match(name).hasMatch())
            match(joined(base, name), parts, index + 1, fixed, rules, found);
    }
}

QStringList globMatches(const QString &pattern, WalkRules rules)
{
    const QStringList parts = pattern.split(u'/', Qt::SkipEmptyParts);
    const QString root = pattern.startsWith(u'/') ? QStringLiteral("/") : QString();
    QString fixed = root;
    for (qsizetype i = 0; i < parts.size() && !isGlobPattern(parts.at(i)); ++i)
        fixed = joined(fixed, parts.at(i));
    // Git is asked in that folder, and again in each work tree below it.
    if (rules.filter && QFileInfo(fixed.isEmpty() ? QStringLiteral(".") : fixed).isDir())
        rules.git = &rules.filter->gitIgnoredIn(fixed.isEmpty() ? QStringLiteral(".") : fixed);
    QStringList found;
    match(root, parts, 0, fixed, rules, found);
    found.removeDuplicates(); // "**/**" reaches a path more than once
    found.sort();
    return found;
}

} // namespace

QStringList siteDocumentsUnder(const QString &folder)
{
    QSet<QString> visited;
    QStringList files;
    walk(folder, QString(), visited, files, WalkRules());
    return files;
}

QStringList siteDocumentsUnder(const QString &folder, InputFilter &filter, bool *leftOut)
{
    QSet<QString> visited;
    QStringList files;
    bool any = false;
    walk(folder, QString(), visited, files, WalkRules{&filter, &filter.gitIgnoredIn(folder), &any});
    if (leftOut)
        *leftOut = any;
    return files;
}

bool isGlobPattern(const QString &argument)
{
    return argument.contains(u'*') || argument.contains(u'?') || argument.contains(u'[');
}

QStringList pathsMatching(const QString &pattern)
{
    return globMatches(pattern, WalkRules());
}

QStringList pathsMatching(const QString &pattern, InputFilter &filter, bool *leftOut)
{
    bool any = false;
    const QStringList found = globMatches(pattern, WalkRules{&filter, nullptr, &any});
    if (leftOut)
        *leftOut = any;
    return found;
}
