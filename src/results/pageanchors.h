#pragma once

#include "fragment/fragmentmatch.h"

#include <QHash>
#include <QString>

#include <string>
#include <vector>

// The fragment names (ids, a names) of the web pages read in a run, for
// checking links' #fragments without fetching a page twice, and those of
// the few other documents whose places are named another way (a file GitHub
// shows: FragmentTarget). Each name is kept as a 64-bit hash, so a large
// site costs 8 bytes a name whatever the names' lengths; a collision can
// only make a missing name pass.
class PageAnchors
{
public:
    enum class Match {
        Found,   // the page has the place (fragmentMatches())
        Missing, // a page (or file) read that does not define it
        Unknown, // the page was not read as HTML: nothing to judge by
    };

    // The names of the HTML page known by `key` (a URL without fragment).
    void addPage(const QString &key, const std::vector<std::string> &anchors);
    // The same in two steps: the names' hashes (by any thread), then the page.
    static std::vector<quint64> hashesOf(const std::vector<std::string> &anchors);
    void addPage(const QString &key, std::vector<quint64> hashes) { m_pages.insert(key, std::move(hashes)); }
    // A document whose places are named as `target` says, with its names
    // (none for a file of code, whose places are its lines).
    void addDocument(const QString &key, const std::vector<std::string> &anchors, const FragmentTarget &target);
    bool hasPage(const QString &key) const { return m_pages.contains(key) || m_documents.contains(key); }

    // Whether `fragment` (as written in a link, percent-encoded) names a
    // place in that page, by fragmentMatches().
    Match find(const QString &key, const QString &fragment) const;

private:
    struct Document
    {
        FragmentTarget target;
        std::vector<quint64> hashes; // sorted
    };

    QHash<QString, std::vector<quint64>> m_pages; // HTML pages: sorted hashes
    QHash<QString, Document> m_documents;         // the others, which are few
};
