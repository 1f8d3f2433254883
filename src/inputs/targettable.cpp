#include "inputs/targettable.h"

#include <algorithm>

namespace {

enum LinkedFrom : std::uint8_t { FromMarkdown = 1, FromElsewhere = 2 };

} // namespace

int TargetTable::add(const LinkTarget &target, const QString &key)
{
    const TargetIndex::Found found = m_index.findOrAdd(key);
    if (found.added) {
        Q_ASSERT(found.index == m_targets.size());
        m_targets.append(target);
        m_addressOf.push_back(shareAddress(m_targets.last(), key));
    }
    markLinkedFrom(found.index, false);
    return found.index;
}

int TargetTable::intern(LinkTarget target, std::vector<Added> &added)
{
    const QString key = m_linkKey.of(target);
    const TargetIndex::Found found = m_index.findOrAdd(key);
    if (found.added) {
        const int address = shareAddress(target, key);
        added.push_back({found.index, address, std::move(target)});
    }
    return found.index;
}

void TargetTable::place(std::vector<Added> &added)
{
    if (m_targets.size() < m_index.size()) {
        if (m_targets.capacity() < m_index.size())
            m_targets.reserve(std::max<qsizetype>(m_index.size(), 2 * m_targets.capacity()));
        m_targets.resize(m_index.size());
        m_addressOf.resize(std::size_t(m_index.size()), -1);
    }
    for (Added &each : added) {
        m_targets[each.index] = std::move(each.target);
        m_addressOf[std::size_t(each.index)] = each.address;
    }
}

int TargetTable::shareAddress(LinkTarget &target, const QString &key)
{
    if (target.kind != LinkTarget::Kind::Http && target.kind != LinkTarget::Kind::File)
        return -1;
    // A local file is looked at once for its address. A web URL's address
    // serves only to let the keys of its fragments share one copy of it: a
    // key without a fragment takes none, for a crawl finds millions of them.
    if (target.kind == LinkTarget::Kind::Http && key.size() == target.text.size())
        return -1;
    const TargetIndex::Address address
        = m_index.address(target.text, [&] { return TargetIndex::Address{target.text, target.url}; });
    if (key.size() != target.text.size()) {
        // One URL with many fragments: they share its address's memory.
        target.url = address.url;
        target.text = address.text;
    }
    return address.id;
}

void TargetTable::markLinkedFrom(int target, bool fromMarkdown)
{
    if (target < 0)
        return;
    if (m_linkedFrom.size() <= std::size_t(target))
        m_linkedFrom.resize(std::max(std::size_t(target) + 1, std::size_t(m_targets.size())), 0);
    m_linkedFrom[std::size_t(target)] |= fromMarkdown ? FromMarkdown : FromElsewhere;
}

bool TargetTable::linkedOnlyFromMarkdown(int target) const
{
    return std::size_t(target) < m_linkedFrom.size() && m_linkedFrom[std::size_t(target)] == FromMarkdown;
}

QUrl TargetTable::urlOf(const LinkTarget &target)
{
    if (target.kind == LinkTarget::Kind::Http && target.url.isEmpty())
        return QUrl(target.text, QUrl::StrictMode);
    return target.url;
}
