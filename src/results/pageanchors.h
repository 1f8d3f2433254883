#pragma once

#include <QHash>
#include <QString>

#include <string>
#include <vector>

// The fragment names (ids, a names) of the web pages read in a run, for
// checking links' #fragments without fetching a page twice. Each name is
// kept as a 64-bit hash, so a large site costs 8 bytes a name whatever the
// names' lengths; a collision can only make a missing name pass.
class PageAnchors
{
public:
    enum class Match {
        Found,   // the page has the place (fragmentMatches())
        Missing, // an HTML page that does not define it
        Unknown, // the page was not read as HTML: nothing to judge by
    };

    // The names of the HTML page known by `key` (a URL without fragment).
    void addPage(const QString &key, const std::vector<std::string> &anchors);
    // The same in two steps: the names' hashes (by any thread), then the page.
    static std::vector<quint64> hashesOf(const std::vector<std::string> &anchors);
    void addPage(const QString &key, std::vector<quint64> hashes) { m_pages.insert(key, std::move(hashes)); }
    bool hasPage(const QString &key) const { return m_pages.contains(key); }

    // Whether `fragment` (as written in a link, percent-encoded) names a
    // place in that page, by fragmentMatches().
    Match find(const QString &key, const QString &fragment) const;

private:
    QHash<QString, std::vector<quint64>> m_pages; // sorted hashes
};
