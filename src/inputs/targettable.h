#pragma once

#include "core/linkkey.h"
#include "core/linktarget.h"
#include "inputs/targetindex.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <vector>

// The run's distinct URLs: each link's target kept once, under its key
// (LinkKey), numbered from 0 in the order first found. A URL with many
// fragments keeps its address (its URL without the fragment) once, which
// its targets share. The threads that read documents number the targets
// they find at once (intern()); the new ones take their places on the
// owner's thread afterwards (place()). Everything else is the owner's.
class TargetTable
{
public:
    explicit TargetTable(LinkKey linkKey)
        : m_linkKey(linkKey)
    {
    }

    const LinkKey &linkKey() const { return m_linkKey; }

    // The target's number, added now when it is new.
    int add(const LinkTarget &target) { return add(target, m_linkKey.of(target)); }
    int add(const LinkTarget &target, const QString &key);

    // A target found on a worker thread, numbered at once; a new one waits
    // in `added` until place() puts it where its number says.
    struct Added
    {
        int index;
        int address; // its address's number, -1 for none
        LinkTarget target;
    };
    int intern(LinkTarget target, std::vector<Added> &added);
    // On the owner's thread, once the workers are done.
    void place(std::vector<Added> &added);

    // The address of a new target with that key, shared with the other
    // targets of the address: its number, -1 for a target that is no URL.
    // Thread-safe.
    int shareAddress(LinkTarget &target, const QString &key);

    int size() const { return int(m_targets.size()); }
    const LinkTarget &at(int target) const { return m_targets.at(target); }
    // The number of the target's address, -1 for none (see shareAddress()).
    int addressOf(int target) const { return m_addressOf[std::size_t(target)]; }
    int addressCount() const { return m_index.addressCount(); }
    // The keys, for the threads that look many up at once.
    TargetIndex &index() { return m_index; }
    const TargetIndex &index() const { return m_index; }

    // A target's URL: a web URL the crawl found is kept as its text only.
    static QUrl urlOf(const LinkTarget &target);

    // Which documents link to a target: GitHub shows a repository's Markdown
    // files, and a folder one links to as the folder itself; an HTML page's
    // or an argument's folder stands for its index.html. On the owner's
    // thread; a target added by add() (an argument, a URL file's line) is
    // linked from elsewhere than Markdown.
    void markLinkedFrom(int target, bool fromMarkdown);
    bool linkedOnlyFromMarkdown(int target) const;

private:
    LinkKey m_linkKey;
    QList<LinkTarget> m_targets;
    TargetIndex m_index; // the targets' numbers by key
    std::vector<int> m_addressOf; // by target
    std::vector<std::uint8_t> m_linkedFrom; // by target: LinkedFrom bits; 0 where none was told
};
