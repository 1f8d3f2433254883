#include "results/pageanchors.h"

#include "results/shard.h"

#include <algorithm>

namespace {

quint64 hashOf(std::string_view name)
{
    return fnv1a64(QByteArrayView(name.data(), qsizetype(name.size())));
}

} // namespace

void PageAnchors::addPage(const QString &key, const std::vector<std::string> &anchors)
{
    addPage(key, hashesOf(anchors));
}

std::vector<quint64> PageAnchors::hashesOf(const std::vector<std::string> &anchors)
{
    std::vector<quint64> hashes;
    hashes.reserve(anchors.size());
    for (const std::string &anchor : anchors)
        hashes.push_back(hashOf(anchor));
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    hashes.shrink_to_fit();
    return hashes;
}

void PageAnchors::addDocument(const QString &key, const std::vector<std::string> &anchors,
                              const FragmentTarget &target)
{
    m_documents.insert(key, Document{target, hashesOf(anchors)});
}

PageAnchors::Match PageAnchors::find(const QString &key, const QString &fragment) const
{
    const std::vector<quint64> *hashes = nullptr;
    FragmentTarget target;
    if (const auto page = m_pages.constFind(key); page != m_pages.cend()) {
        hashes = &*page;
    } else if (const auto document = m_documents.constFind(key); document != m_documents.cend()) {
        hashes = &document->hashes;
        target = document->target;
    } else {
        return Match::Unknown;
    }
    const std::string written = fragment.toStdString();
    const auto defines = [&](std::string_view name) {
        return std::binary_search(hashes->begin(), hashes->end(), hashOf(name));
    };
    return fragmentMatches(written, target, defines) ? Match::Found : Match::Missing;
}
