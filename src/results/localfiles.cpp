#include "results/localfiles.h"

#include "inputs/documentreader.h"
#include "fragment/fragmentmatch.h"
#include "core/parallelfor.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>

QString LocalFiles::find(const QString &path)
{
    const auto known = m_found.constFind(path);
    if (known != m_found.cend())
        return *known;
    const QString found = lookUp(path);
    m_found.insert(path, found);
    return found;
}

QStringList LocalFiles::findAll(const QStringList &paths)
{
    QStringList found(paths.size());
    std::vector<char> known(std::size_t(paths.size()), 0);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const auto answer = m_found.constFind(paths.at(i));
        if (answer != m_found.cend()) {
            found[i] = *answer;
            known[std::size_t(i)] = 1;
        }
    }
    QString *const answers = found.data(); // detached here, not in the threads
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

QString LocalFiles::lookUp(const QString &path)
{
    const QFileInfo info(path);
    QString found;
    if (info.isDir()) {
        const QString index = path + (path.endsWith(u'/') ? QString() : QStringLiteral("/")) + QStringLiteral("index.html");
        if (QFileInfo(index).isFile())
            found = index;
    } else if (info.exists()) {
        found = path;
    }
    return found;
}

void LocalFiles::addAnchors(const QString &path, std::vector<std::string> anchors, bool hasAnchors)
{
    if (!std::is_sorted(anchors.begin(), anchors.end()))
        std::sort(anchors.begin(), anchors.end());
    m_anchors.insert(path, Anchors{hasAnchors, std::move(anchors)});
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
    parallelFor(read.size(), [&](std::size_t i, std::size_t) {
        LocalDocument document = readLocalDocument(wanted.at(qsizetype(i)), wanted.at(qsizetype(i)), std::nullopt, m_maxBytes);
        read[i].checked = document.error.isEmpty() && document.kind != DocumentKind::Text;
        read[i].names = std::move(document.links.anchors);
        std::sort(read[i].names.begin(), read[i].names.end());
    });
    for (std::size_t i = 0; i < read.size(); ++i)
        m_anchors.insert(wanted.at(qsizetype(i)), std::move(read[i]));
}

const std::vector<std::string> *LocalFiles::anchorNames(const QString &path) const
{
    const auto anchors = m_anchors.constFind(path);
    if (anchors == m_anchors.cend() || !anchors->checked)
        return nullptr;
    return &anchors->names;
}

bool LocalFiles::hasName(const std::vector<std::string> &sortedNames, const QString &fragment)
{
    const QByteArray written = fragment.toUtf8();
    const auto defines = [&](std::string_view name) {
        return std::binary_search(sortedNames.begin(), sortedNames.end(), name,
                                  [](std::string_view a, std::string_view b) { return a < b; });
    };
    return fragmentMatches(std::string_view(written.constData(), std::size_t(written.size())), FragmentTarget{},
                           defines);
}
