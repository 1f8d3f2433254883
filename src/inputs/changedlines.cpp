#include "inputs/changedlines.h"

#include "fragment/fragmentmatch.h"
#include "inputs/documentkind.h"
#include "inputs/documentreader.h"
#include "markdown/githubslug.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The fragment names the removed lines of a file defined, read as the
// file's kind: headings and ids alike. The lines are read apart from their
// neighbours, so each is also taken for what it may have been part of: an
// attribute of a tag written over several lines, the text of a heading
// underlined on the next line. A name that only moved, or that a line never
// defined, is named too, which costs a link's check and no more.
std::vector<std::string> namesIn(const QString &path, const QByteArray &removed)
{
    const std::string_view bytes(removed.constData(), std::size_t(removed.size()));
    const DocumentKind kind = documentKindOf(path, bytes.substr(0, 1024));
    if (kind == DocumentKind::Text)
        return {};
    std::vector<std::string> names = readDocument(kind, bytes).anchors;
    static const QRegularExpression attribute(
        QStringLiteral("\\b(?:id|name)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(removed);
    for (auto match = attribute.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString value = found.captured(1) + found.captured(2) + found.captured(3);
        names.push_back(value.toStdString());
    }
    if (kind == DocumentKind::Markdown) {
        for (const QByteArray &line : removed.split('\n')) {
            QByteArray heading = line.trimmed();
            while (heading.startsWith('#'))
                heading.remove(0, 1);
            while (heading.endsWith('#'))
                heading.chop(1);
            heading = heading.trimmed();
            if (!heading.isEmpty())
                names.push_back(githubHeadingSlug(std::string_view(heading.constData(), std::size_t(heading.size()))));
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Whether changed lines reach links written on other lines: a Markdown
// link's reference definition ("[name]: url", which "[text][name]" uses
// where it is written), or a <base> that every relative link resolves
// against.
bool reachesOtherLines(const QString &path, const FileDiff &file)
{
    static const QRegularExpression base(QStringLiteral("<base[\\s/>]"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression definition(QStringLiteral("^ {0,3}\\[(?:[^\\]\\\\]|\\\\.)+\\]:"),
                                               QRegularExpression::MultilineOption);
    const QString added = QString::fromUtf8(file.added);
    if (added.contains(base) || QString::fromUtf8(file.removed).contains(base))
        return true;
    return documentKindOf(path, {}) == DocumentKind::Markdown && added.contains(definition);
}

// "name-2" is the third heading "Name": taking away an earlier one renames it.
std::string_view withoutDuplicateNumber(std::string_view name)
{
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9')
        --end;
    if (end == name.size() || end < 2 || name[end - 1] != '-')
        return name;
    return name.substr(0, end - 1);
}

} // namespace

ChangedLines::ChangedLines(const QString &root, const QList<FileDiff> &diff, const QStringList &untracked)
    : m_root(root.endsWith(u'/') ? root.chopped(1) : root)
{
    for (const FileDiff &file : diff) {
        if (!file.path.isEmpty() && !file.lines.empty()) {
            std::vector<LineSpan> &lines = m_lines[file.path];
            lines.insert(lines.end(), file.lines.begin(), file.lines.end());
            std::sort(lines.begin(), lines.end(), [](LineSpan a, LineSpan b) { return a.first < b.first; });
        } else if (!file.path.isEmpty()) {
            m_lines[file.path]; // changed, but no line gained: only lines taken away
        }
        if (!file.path.isEmpty() && reachesOtherLines(file.path, file))
            m_wholeFiles.insert(file.path);
        if (file.path.isEmpty() && !file.oldPath.isEmpty())
            m_deleted.insert(file.oldPath);
        if (!file.oldPath.isEmpty() && !file.removed.isEmpty()) {
            std::vector<std::string> names = namesIn(file.oldPath, file.removed);
            if (!names.empty())
                m_removedNames.insert(file.oldPath, std::move(names));
        }
    }
    for (const QString &entry : untracked) {
        if (entry.endsWith(u'/'))
            m_untrackedFolders.insert(entry);
        else if (!entry.isEmpty())
            m_untrackedFiles.insert(entry);
    }
}

QString ChangedLines::relative(const QString &path) const
{
    if (path.size() <= m_root.size() + 1 || !path.startsWith(m_root) || path.at(m_root.size()) != u'/')
        return {};
    return path.sliced(m_root.size() + 1);
}

ChangedLines::Scope ChangedLines::scopeOf(const QString &path) const
{
    const QString name = relative(path);
    if (name.isEmpty() || m_untrackedFiles.contains(name) || m_wholeFiles.contains(name))
        return Scope::Whole;
    // Each folder it is in, "a/", "a/b/": as many looks as it is deep.
    for (qsizetype slash = name.indexOf(u'/'); slash >= 0; slash = name.indexOf(u'/', slash + 1)) {
        if (m_untrackedFolders.contains(QStringView(name).first(slash + 1).toString()))
            return Scope::Whole;
    }
    return m_lines.contains(name) ? Scope::Lines : Scope::Unchanged;
}

bool ChangedLines::isChangedLine(const QString &path, int line) const
{
    const auto found = m_lines.constFind(relative(path));
    if (found == m_lines.cend())
        return false;
    const std::vector<LineSpan> &spans = *found;
    // The last span that starts at or before the line.
    auto after = std::upper_bound(spans.begin(), spans.end(), line,
                                  [](int value, LineSpan span) { return value < span.first; });
    if (after == spans.begin())
        return false;
    const LineSpan &span = *std::prev(after);
    return line < span.first + span.count;
}

bool ChangedLines::touchesTarget(const QString &path, const QString &fragment) const
{
    const QString name = relative(path);
    if (name.isEmpty())
        return false;
    if (m_deleted.contains(name))
        return true;
    const auto found = m_removedNames.constFind(name);
    if (found == m_removedNames.cend() || fragment.isEmpty())
        return false;
    const std::vector<std::string> &names = *found;
    const auto removed = [&names](std::string_view candidate) {
        return std::binary_search(names.begin(), names.end(), candidate)
               || std::binary_search(names.begin(), names.end(), withoutDuplicateNumber(candidate));
    };
    // Asked the most lenient way a name is found (GitHub's, with or without
    // "user-content-", in any case): a link any rule finds there is touched.
    bool named = false;
    const QByteArray written = fragment.toUtf8();
    fragmentMatches(std::string_view(written.constData(), std::size_t(written.size())),
                    FragmentTarget{FragmentTarget::Kind::RenderedMarkdown}, [&](std::string_view candidate) {
                        named = named || removed(candidate);
                        return named;
                    });
    return named;
}
