#include "mend/linkmends.h"

#include "core/messagetext.h"
#include "inputs/documentkind.h"
#include "inputs/documentreader.h"
#include "mend/writtenlink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace {

// The most of a document that is read to be mended: as much as a run reads
// of one for its links.
constexpr qint64 DocumentLimit = 64 * 1024 * 1024;

// The folder a glob's matches lie under: up to its first segment with a
// wildcard.
QString globFolder(const QString &pattern)
{
    const qsizetype wildcard = pattern.indexOf(QRegularExpression(QStringLiteral("[*?\\[]")));
    if (wildcard < 0)
        return pattern;
    const qsizetype slash = pattern.lastIndexOf(u'/', wildcard);
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : pattern.left(slash);
}

quint64 placeKey(int line, int column)
{
    return (quint64(quint32(line)) << 32) | quint32(column);
}

bool isUnder(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

QString placeText(const QString &name, int line, int column)
{
    QString text = escapedForMessage(name);
    appendPlace(text, line, column);
    return text;
}

} // namespace

LinkMends::LinkMends(const QList<InputArgument> &inputs, const QDateTime &runStart)
    : m_runStart(runStart)
{
    for (const InputArgument &input : inputs) {
        if (input.kind == InputArgument::Kind::UrlFile || input.text == u"-" || input.text.contains(u"://"))
            continue;
        const QFileInfo root(globFolder(input.text));
        if (!root.exists())
            continue;
        m_roots.append({QDir::cleanPath(root.absoluteFilePath()), root.canonicalFilePath()});
    }
}

void LinkMends::add(const CheckResult &result)
{
    if (result.mend.kind == LinkMend::Kind::None)
        return;
    for (const LinkSource &source : result.sources) {
        // A place in a document has a column; a web page's is no file.
        if (source.line <= 0 || source.column <= 0 || source.name.contains(u"://"))
            continue;
        auto places = m_places.find(source.name);
        if (places == m_places.end()) {
            places = m_places.insert(source.name, {});
            m_order.append(source.name);
        }
        places->append({source.line, source.column, result.mend});
    }
}

QString LinkMends::refusal(const QString &name, QString *real) const
{
    const QFileInfo file(name);
    if (file.isSymLink())
        return QStringLiteral("it is a symbolic link");
    if (!file.isFile())
        return QStringLiteral("it is not a regular file");
    const QString absolute = QDir::cleanPath(file.absoluteFilePath());
    *real = file.canonicalFilePath();
    // Under an input's real path, and reached from the input without a
    // symbolic link on the way: the rest of the path is the same both ways.
    for (const Root &root : m_roots) {
        if (!isUnder(*real, root.canonical) || !isUnder(absolute, root.absolute))
            continue;
        if (QStringView(*real).sliced(root.canonical.size()) == QStringView(absolute).sliced(root.absolute.size()))
            return QString();
    }
    return QStringLiteral("it is not a file of the inputs' own (a symbolic link leads to it, or it lies outside them)");
}

QList<LinkMends::MendedFile> LinkMends::mend(QStringList &warnings) const
{
    QList<MendedFile> mended;
    QSet<QString> realPaths;
    for (const QString &name : m_order) {
        const auto notMended = [&](const QString &why) {
            warnings.append(QStringLiteral("%1 not mended: %2").arg(escapedForMessage(name), why));
        };
        MendedFile file;
        file.name = name;
        if (const QString why = refusal(name, &file.path); !why.isEmpty()) {
            notMended(why);
            continue;
        }
        // One file under two names (two inputs) holds the same links: once.
        if (realPaths.contains(file.path))
            continue;
        realPaths.insert(file.path);
        const QFileInfo info(file.path);
        if (info.lastModified() > m_runStart || info.metadataChangeTime() > m_runStart) {
            notMended(QStringLiteral("it changed during the run"));
            continue;
        }
        QFile input(file.path);
        if (info.size() > DocumentLimit || !input.open(QIODevice::ReadOnly)) {
            notMended(info.size() > DocumentLimit ? QStringLiteral("it is larger than 64 MiB")
                                                  : fileFailureReason(input));
            continue;
        }
        file.before = input.readAll();
        const std::string_view text(file.before.constData(), std::size_t(file.before.size()));
        const DocumentKind kind = documentKindOf(name, text.substr(0, 1024));
        if (kind == DocumentKind::Text)
            continue; // plain text, a list of URLs: no document --fix rewrites
        const DocumentLinks links = readDocument(kind, text);
        const LineOffsets asMarkdown(text, true);
        const LineOffsets asHtml(text, false);
        std::unordered_map<std::string, std::optional<std::size_t>> definitions;
        QHash<quint64, const FoundLink *> linkAt;
        for (const FoundLink &link : links.links)
            linkAt.insert(placeKey(link.line, link.column), &link);

        // Each place's link span and its new bytes, from the last to the
        // first so that earlier offsets hold.
        struct Change
        {
            std::size_t offset;
            std::size_t length;
            std::string bytes;
        };
        std::vector<Change> changes;
        for (const Place &place : m_places.value(name)) {
            const FoundLink *found = linkAt.value(placeKey(place.line, place.column));
            std::optional<std::size_t> offset;
            std::optional<std::size_t> length;
            if (found) {
                // The byte order mark as the reader counted it, else the other way.
                const bool markdown = kind == DocumentKind::Markdown;
                for (const LineOffsets *lines : {markdown ? &asMarkdown : &asHtml, markdown ? &asHtml : &asMarkdown}) {
                    offset = lines->offsetOf(place.line, place.column);
                    if (offset && (length = writtenLength(text, *offset, found->url, true)))
                        break;
                }
                // A reference link: its address is where it is defined
                // (looked for once for all the links to it).
                if (!length && kind == DocumentKind::Markdown && offset && text.substr(*offset, 1) == "[") {
                    auto defined = definitions.find(found->url);
                    if (defined == definitions.end())
                        defined = definitions.emplace(found->url, definitionOffset(text, found->url)).first;
                    if ((offset = defined->second))
                        length = found->url.size();
                }
            }
            if (!length) {
                warnings.append(QStringLiteral("%1: link not mended: it is not written there as it reads")
                                    .arg(placeText(name, place.line, place.column)));
                continue;
            }
            const std::string_view written = text.substr(*offset, *length);
            // An attribute's value: HTML, or HTML in Markdown.
            const bool html = kind == DocumentKind::Html
                              || (*offset > 0 && std::string_view("\"'=").find(text[*offset - 1]) != std::string_view::npos);
            const std::optional<std::string> bytes = mendedLink(written, place.mend, html);
            if (!bytes || written.find_first_of("\r\n") != std::string_view::npos) {
                warnings.append(QStringLiteral("%1: link not mended: its new address cannot be written there as it is")
                                    .arg(placeText(name, place.line, place.column)));
                continue;
            }
            if (*bytes != written)
                changes.push_back({*offset, *length, *bytes});
        }
        if (changes.empty())
            continue;
        std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.offset > b.offset; });
        file.after = file.before;
        std::size_t previous = std::string_view::npos;
        for (const Change &change : changes) {
            if (change.offset + change.length > previous)
                continue; // the same link twice (one place, one mend)
            file.after.replace(qsizetype(change.offset), qsizetype(change.length),
                               QByteArray::fromStdString(change.bytes));
            previous = change.offset;
            ++file.links;
        }
        mended.append(file);
    }
    return mended;
}

bool LinkMends::unchangedSinceRead(const MendedFile &file)
{
    QFile now(file.path);
    return now.open(QIODevice::ReadOnly) && now.size() == file.before.size() && now.readAll() == file.before;
}

QString LinkMends::diffName(const MendedFile &file)
{
    return QDir::cleanPath(QDir::current().relativeFilePath(QFileInfo(file.name).absoluteFilePath()));
}
