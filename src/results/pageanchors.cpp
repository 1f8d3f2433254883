#include "results/pageanchors.h"

#include "fragment/fragmentmatch.h"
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

PageAnchors::Match PageAnchors::find(const QString &key, const QString &fragment) const
{
    const auto page = m_pages.constFind(key);
    if (page == m_pages.cend())
        return Match::Unknown;
    const std::string written = fragment.toStdString();
    const auto defines = [&](std::string_view name) {
        return std::binary_search(page->begin(), page->end(), hashOf(name));
    };
    return fragmentMatches(written, defines) ? Match::Found : Match::Missing;
}
