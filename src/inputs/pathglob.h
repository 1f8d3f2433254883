#pragma once

#include <QRegularExpression>
#include <QString>

// One --exclude-path glob. "*", "?" and "[...]" ("[!...]" too) match within
// one path component, "**" any number of folders. A glob with no '/' names a
// file or folder at any depth ("node_modules", "*.draft.md"), as a
// .gitignore line does; one with a '/' matches the path from the current
// folder ("docs/old/**"), or the absolute path when it starts with '/'. A
// path matches when the glob matches it or one of the folders it is in.
class PathGlob
{
public:
    explicit PathGlob(const QString &glob);

    // `relative`: the path from the current folder, clean ("a/b.md", or
    // "../x/b.md"); `absolute`: the same path, absolute and clean.
    bool matches(const QString &relative, const QString &absolute) const;

private:
    bool matchesWhole(const QString &path) const;

    QRegularExpression m_expression;
    bool m_anyDepth = false; // no '/' in the glob: it meets each component
    bool m_absolute = false;
};
