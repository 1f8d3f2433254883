#include "results/localfiles.h"

#include "core/parallelfor.h"
#include "fragment/codelines.h"
#include "inputs/documentreader.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>

LocalFiles::Found LocalFiles::find(const QString &path)
{
    const auto known = m_found.constFind(path);
    if (known != m_found.cend())
        return *known;
    const Found found = lookUp(path);
    m_found.insert(path, found);
    return found;
}

QList<LocalFiles::Found> LocalFiles::findAll(const QStringList &paths)
{
    QList<Found> found(paths.size());
    std::vector<char> known(std::size_t(paths.size()), 0);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const auto answer = m_found.constFind(paths.at(i));
        if (answer != m_found.cend()) {
            found[i] = *answer;
            known[std::size_t(i)] = 1;
        }
    }
    Found *const answers = found.data(); // detached here, not in the threads
    parallelFor(std::size_t(paths.size()), [&](std::size_t i, std::size_t) {
        if (!known[i])
            answers[i] = lookUp(paths.at(qsizetype(i)));
    });
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!known[std::size_t(i)])
            m_found.insert(paths.at(i), found.at(i));
    }
    return found;
}

LocalFiles::Found LocalFiles::lookUp(const QString &path)
{
    const QFileInfo info(path);
    Found found;
    if (info.isDir()) {
        found.folder = true;
        const QString index = path + (path.endsWith(u'/') ? QString() : QStringLiteral("/")) + QStringLiteral("index.html");
        if (QFileInfo(index).isFile())
            found.file = index;
    } else if (info.exists()) {
        found.file = path;
    }
    return found;
}

namespace {

// How a document read for its links names its places.
FragmentTarget::Kind placesKindOf(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Html: return FragmentTarget::Kind::Page;
    case DocumentKind::Markdown: return FragmentTarget::Kind::RenderedMarkdown;
    case DocumentKind::Text: break;
    }
    return FragmentTarget::Kind::CodeFile;
}

} // namespace

void LocalFiles::addAnchors(const QString &path, std::vector<std::string> anchors, DocumentKind kind)
{
    if (kind == DocumentKind::Text)
        return;
    if (!std::is_sorted(anchors.begin(), anchors.end()))
        std::sort(anchors.begin(), anchors.end());
    m_anchors.insert(path, Anchors{true, Places{FragmentTarget{placesKindOf(kind), 0}, std::move(anchors)}});
}

LocalFiles::Anchors LocalFiles::readPlaces(const QString &path) const
{
    Anchors read;
    QFile file(path);
    // A device or a pipe may never end.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return read;
    // The start tells the kind and whether the file is binary; an HTML or
    // Markdown document is then read whole, anything else streamed for its
    // lines, a buffer at a time.
    QByteArray buffer(qsizetype(std::max<std::size_t>(BinaryCheckBytes, 64 * 1024)), Qt::Uninitialized);
    const qint64 got = file.read(buffer.data(), qint64(BinaryCheckBytes));
    if (got < 0)
        return read;
    const std::string_view start(buffer.constData(), std::size_t(got));
    const DocumentKind kind = documentKindOf(path, start.substr(0, 1024));
    if (kind != DocumentKind::Text) {
        file.close();
        LocalDocument document = readLocalDocument(path, path, kind, m_maxBytes);
        read.checked = document.error.isEmpty();
        read.places.target.kind = placesKindOf(kind);
        read.places.names = std::move(document.links.anchors);
        std::sort(read.places.names.begin(), read.places.names.end());
        return read;
    }
    if (looksBinary(start))
        return read;
    LineCounter lines;
    qint64 total = 0;
    for (qint64 more = got; more > 0; more = file.read(buffer.data(), buffer.size())) {
        total += more;
        if (total > m_maxBytes)
            return read; // too large to judge: its lines are not all known
        lines.add(std::string_view(buffer.constData(), std::size_t(more)));
    }
    if (file.error() != QFileDevice::NoError)
        return read;
    read.checked = true;
    read.places.target = FragmentTarget{FragmentTarget::Kind::CodeFile, lines.lineCount()};
    return read;
}

void LocalFiles::readAnchors(const QStringList &paths)
{
    QStringList wanted;
    QSet<QString> seen;
    for (const QString &path : paths) {
        if (!m_anchors.contains(path) && !seen.contains(path)) {
            seen.insert(path);
            wanted.append(path);
        }
    }
    std::vector<Anchors> read(std::size_t(wanted.size()));
    parallelFor(read.size(), [&](std::size_t i, std::size_t) { read[i] = readPlaces(wanted.at(qsizetype(i))); });
    for (std::size_t i = 0; i < read.size(); ++i)
        m_anchors.insert(wanted.at(qsizetype(i)), std::move(read[i]));
}

const LocalFiles::Places *LocalFiles::placesOf(const QString &path) const
{
    const auto anchors = m_anchors.constFind(path);
    if (anchors == m_anchors.cend() || !anchors->checked)
        return nullptr;
    return &anchors->places;
}

bool LocalFiles::hasPlace(const Places &places, const QString &fragment)
{
    const QByteArray written = fragment.toUtf8();
    const std::string_view name(written.constData(), std::size_t(written.size()));
    if (places.target.kind == FragmentTarget::Kind::CodeFile && !hasLinesForm(fragmentName(name)))
        return true;
    const auto defines = [&](std::string_view each) {
        return std::binary_search(places.names.begin(), places.names.end(), each,
                                  [](std::string_view a, std::string_view b) { return a < b; });
    };
    return fragmentMatches(name, places.target, defines);
}
