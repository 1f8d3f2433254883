#include "inputs/diffhunks.h"

#include <limits>

namespace {

constexpr QByteArrayView DevNull = "/dev/null";

// One number of a hunk's header from `at` on; nothing past the largest line
// number a file can have here.
std::optional<int> numberAt(QByteArrayView text, qsizetype &at)
{
    const qsizetype start = at;
    qint64 value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        if (value > std::numeric_limits<int>::max() / 2)
            return std::nullopt;
        ++at;
    }
    if (at == start)
        return std::nullopt;
    return int(value);
}

struct HunkHeader
{
    int oldCount = 0;
    int newFirst = 0;
    int newCount = 0;
};

// "@@ -a[,b] +c[,d] @@ ...": a count left out is one.
std::optional<HunkHeader> hunkHeader(QByteArrayView line)
{
    if (!line.startsWith("@@ -"))
        return std::nullopt;
    qsizetype at = 4;
    HunkHeader header;
    if (!numberAt(line, at))
        return std::nullopt;
    header.oldCount = 1;
    if (at < line.size() && line[at] == ',') {
        ++at;
        const std::optional<int> count = numberAt(line, at);
        if (!count)
            return std::nullopt;
        header.oldCount = *count;
    }
    if (!line.sliced(at).startsWith(" +"))
        return std::nullopt;
    at += 2;
    const std::optional<int> first = numberAt(line, at);
    if (!first)
        return std::nullopt;
    header.newFirst = *first;
    header.newCount = 1;
    if (at < line.size() && line[at] == ',') {
        ++at;
        const std::optional<int> count = numberAt(line, at);
        if (!count)
            return std::nullopt;
        header.newCount = *count;
    }
    if (!line.sliced(at).startsWith(" @@"))
        return std::nullopt;
    return header;
}

// A ---/+++ line's path without its prefix: git ends a name that holds a
// blank with a tab, for patch's sake. Nothing for /dev/null, or a name that
// cannot be read.
std::optional<QString> headerPath(QByteArrayView written, char prefix)
{
    if (written == DevNull)
        return std::nullopt;
    if (!written.startsWith('"') && written.endsWith('\t'))
        written.chop(1);
    const std::optional<QByteArray> path = unquotedGitPath(written);
    if (!path || path->size() < 3 || path->at(0) != prefix || path->at(1) != '/')
        return std::nullopt;
    return QString::fromUtf8(path->sliced(2));
}

// The path of "diff --git a/P b/P": without renames both name the same file,
// which tells where one ends when the name holds blanks.
QString sectionPath(QByteArrayView names)
{
    if (names.startsWith('"')) {
        const qsizetype end = names.indexOf("\" ");
        if (end < 0)
            return {};
        const std::optional<QString> path = headerPath(names.first(end + 1), 'a');
        return path.value_or(QString());
    }
    if (names.size() < 7 || (names.size() - 5) % 2 != 0)
        return {};
    const qsizetype length = (names.size() - 5) / 2;
    const QByteArrayView path = names.sliced(2, length);
    if (!names.startsWith("a/") || names.sliced(2 + length) != QByteArray(" b/") + path.toByteArray())
        return {};
    return QString::fromUtf8(path);
}

} // namespace

std::optional<QByteArray> unquotedGitPath(QByteArrayView written)
{
    if (!written.startsWith('"'))
        return written.toByteArray();
    if (written.size() < 2 || !written.endsWith('"'))
        return std::nullopt;
    const QByteArrayView inside = written.sliced(1, written.size() - 2);
    QByteArray path;
    path.reserve(inside.size());
    for (qsizetype i = 0; i < inside.size(); ++i) {
        const char c = inside[i];
        if (c == '"')
            return std::nullopt;
        if (c != '\\') {
            path += c;
            continue;
        }
        if (++i == inside.size())
            return std::nullopt;
        const char escaped = inside[i];
        switch (escaped) {
        case 'a': path += '\a'; break;
        case 'b': path += '\b'; break;
        case 't': path += '\t'; break;
        case 'n': path += '\n'; break;
        case 'v': path += '\v'; break;
        case 'f': path += '\f'; break;
        case 'r': path += '\r'; break;
        case '"': path += '"'; break;
        case '\\': path += '\\'; break;
        default: {
            // Three octal digits: one byte.
            if (i + 2 >= inside.size())
                return std::nullopt;
            int value = 0;
            for (qsizetype d = i; d < i + 3; ++d) {
                if (inside[d] < '0' || inside[d] > '7')
                    return std::nullopt;
                value = value * 8 + (inside[d] - '0');
            }
            if (value > 0xff)
                return std::nullopt;
            path += char(value);
            i += 2;
        }
        }
    }
    return path;
}

QList<FileDiff> parseUnifiedDiff(QByteArrayView diff)
{
    QList<FileDiff> files;
    FileDiff *file = nullptr;
    int oldLeft = 0; // the lines the hunk under way still holds
    int newLeft = 0;
    int newLine = 0; // the number of its next line in the file as it is now
    qsizetype at = 0;
    while (at < diff.size()) {
        qsizetype end = diff.indexOf('\n', at);
        if (end < 0)
            end = diff.size();
        const QByteArrayView line = diff.sliced(at, end - at);
        at = end + 1;
        if (file && (oldLeft > 0 || newLeft > 0)) {
            const char kind = line.isEmpty() ? ' ' : line[0];
            if (kind == '\\')
                continue; // "\ No newline at end of file"
            if (kind == '-' && oldLeft > 0) {
                --oldLeft;
                file->removed += line.sliced(1);
                file->removed += '\n';
                continue;
            }
            if (kind == '+' && newLeft > 0) {
                --newLeft;
                file->added += line.sliced(1);
                file->added += '\n';
                std::vector<LineSpan> &lines = file->lines;
                if (!lines.empty() && lines.back().first + lines.back().count == newLine)
                    ++lines.back().count;
                else
                    lines.push_back({newLine, 1});
                ++newLine;
                continue;
            }
            if (kind == ' ' && oldLeft > 0 && newLeft > 0) {
                --oldLeft;
                --newLeft;
                ++newLine;
                continue;
            }
            // Not what the header counted: the hunk is over, and this line
            // is read as whatever else it is.
            oldLeft = newLeft = 0;
        }
        if (line.startsWith("diff --git ")) {
            files.append(FileDiff{});
            file = &files.last();
            file->path = file->oldPath = sectionPath(line.sliced(11));
            continue;
        }
        if (!file)
            continue;
        if (line.startsWith("new file mode")) {
            file->oldPath.clear();
        } else if (line.startsWith("deleted file mode")) {
            file->path.clear();
        } else if (line.startsWith("--- ")) {
            file->oldPath = headerPath(line.sliced(4), 'a').value_or(QString());
        } else if (line.startsWith("+++ ")) {
            file->path = headerPath(line.sliced(4), 'b').value_or(QString());
        } else if (const std::optional<HunkHeader> hunk = hunkHeader(line)) {
            oldLeft = hunk->oldCount;
            newLeft = hunk->newCount;
            newLine = hunk->newFirst;
            if (newLine < 1)
                newLeft = 0; // "+0,0": nothing added
        }
    }
    return files;
}
