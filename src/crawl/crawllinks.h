#pragma once

#include "url/linkresolver.h"
#include "core/linktarget.h"

#include <QByteArray>
#include <QHash>
#include <QUrl>

#include <string_view>
#include <vector>

// Resolves the links of web pages the way the crawl keeps them: by
// LinkResolver::resolve(), then normalised (normalisedTarget()), giving
// exactly what those two give, only faster; but a web target made by string
// work alone (see plainPath()) comes as its text, its URL not parsed (left
// empty): the text, normalised and without a login, is the URL, and the
// crawl seldom needs more of most links than that. The pages of a site share
// most of their links: a relative link resolves the same from every page in
// one folder, and a page's "#name" links all lead to the page. So what a
// link without its fragment gave is remembered, by the base's folder (or
// the page, for "#name") and the link, and a later link that differs only in
// a fragment of letters, digits and "-._~" takes it with its own fragment.
// Without --remap rules only: a rule may look at the fragment. Not shared
// between threads: each thread that reads pages has its own.
class CrawlLinks
{
public:
    explicit CrawlLinks(const LinkResolver &resolver);

    // The page whose links come next: its address and its base
    // (LinkResolver::baseOf()).
    void startPage(const QUrl &document, const QUrl &base);
    const LinkResolver &resolver() const { return m_resolver; }
    LinkTarget resolve(std::string_view link);

private:
    LinkTarget resolveFully(std::string_view link) const;
    // The link resolved, and when it is a web target, that target without
    // its fragment in *plain.
    LinkTarget resolveSplit(std::string_view link, std::string_view fragment, LinkTarget *plain) const;
    static LinkTarget withFragment(LinkTarget target, std::string_view fragment);
    // A path of letters, digits, "-._~" and "/" resolved with string work
    // alone, its URL not parsed; false when that cannot be done exactly.
    bool plainPath(std::string_view path, std::string_view fragment, LinkTarget *target);

    const LinkResolver &m_resolver;
    QUrl m_document;
    QUrl m_base;
    QByteArray m_folder; // the base up to its path's last '/'; empty: nothing is remembered
    // The same as text when the base is normalised already, for plainPath(),
    // and where its path starts in it; empty otherwise.
    QString m_plainFolder;
    qsizetype m_plainRoot = 0;
    QString m_text; // memory plainPath() reuses
    // The addresses plainPath() made lately, one in each slot by the hash
    // of its text: a site's pages link to the same pages, whose links then
    // share their text's memory.
    std::vector<QString> m_made;
    bool m_pageKnown = false; // a "#name" may take m_pageTarget
    LinkTarget m_pageTarget;  // what a "#name" on this page gave, without its fragment
    QByteArray m_key;         // memory each lookup reuses
    // Web targets without their fragment, by folder and link: those in use
    // lately, and before them the older ones, dropped a generation at a time
    // so that the memory stays small.
    QHash<QByteArray, LinkTarget> m_known;
    QHash<QByteArray, LinkTarget> m_older;
};
