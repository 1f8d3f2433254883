#pragma once

#include "core/linktarget.h"
#include "url/urlremaps.h"

#include <QString>
#include <QUrl>

#include <string_view>

// Turns links as written in documents into what is checked: resolved against
// the document's base, root-relative links of local files against the site's
// root folder, then rewritten by the --remap rules. Const and shared by the
// threads that read documents.
class LinkResolver
{
public:
    struct Settings
    {
        QString rootDir;         // where "/x" of a local file points; empty: such links are skipped
        UrlRemaps remaps;
        bool fragmentsToo = false; // "#name" alone is the document itself with that fragment
    };

    explicit LinkResolver(Settings settings);

    // Whether --root-dir gives every local document its root folder.
    bool hasRootDir() const { return !m_root.isEmpty(); }
    // A folder as a document's own root folder (the `root` below): its
    // file: URL, with its final '/'.
    static QUrl rootOf(const QString &folder);

    // The base a document's links resolve against: the document itself,
    // else the <base href> it names (`named`, UTF-8), resolved as a link of
    // it is: a root-relative one of a local document lies under the root
    // folder (--root-dir, else the document's own `root`, rootOf(), where it
    // has one). Empty when a local document names a root-relative base and
    // no root folder is known: resolve() then skips its relative links as it
    // skips root-relative ones.
    QUrl baseOf(const QUrl &document, std::string_view named, const QUrl &root = QUrl()) const;

    // A link (UTF-8) found in the document at `document` (a file: or web
    // address) whose base is `base` (baseOf()). Line breaks and tabs inside
    // it and blanks around it are dropped, as browsers do. A web page's
    // links to local files are skipped. A local document's root-relative
    // link resolves under the root folder (as baseOf() takes it) as a web
    // server resolves a path: ".." never climbs above the root.
    LinkTarget resolve(std::string_view link, const QUrl &document, const QUrl &base,
                       const QUrl &root = QUrl()) const;

    // Whether --remap rules rewrite what is resolved.
    bool hasRemaps() const { return !m_settings.remaps.isEmpty(); }

    // A URL given as an argument or a line of a URL file, after --remap.
    LinkTarget remapped(const LinkTarget &target) const;

    // What plainLink() needs of a local document, worked out once for all
    // its links.
    struct LocalBase
    {
        QString self;   // the document's file: URL, encoded, as a File target's text
        QString folder; // the same up to its last '/'; empty when that holds dot segments
    };
    static LocalBase localBase(const QUrl &document);

    // The same as resolve(link, document, document) for a local document
    // that names no base, for the links that need only string work: a path
    // of letters, digits, "-._~" and "/" that starts with neither "/" nor
    // "//", with or without a fragment of the same letters, or (when
    // fragments count) such a fragment alone. Sets the File target's text
    // and fragment (reusing their memory) and returns true; false for any
    // other link, which takes resolve(). With --remap rules it never applies.
    bool plainLink(std::string_view link, const LocalBase &document, QString *text, QString *fragment) const;

private:
    // A root-relative path (with its query and fragment) under `root`.
    static QUrl underRoot(const QString &link, const QUrl &root);
    // --root-dir, else the document's own root.
    const QUrl &rootFor(const QUrl &documentRoot) const { return m_root.isEmpty() ? documentRoot : m_root; }
    // A link that a --remap rule made into text without a scheme: invalid,
    // never taken for a host name.
    LinkTarget withoutScheme(const QString &written, const UrlRemaps::Rewrite &rewrite) const;

    Settings m_settings;
    QUrl m_root; // rootDir as a folder's file: URL, with its final '/'
};
