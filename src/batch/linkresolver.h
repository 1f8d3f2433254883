#pragma once

#include "linktarget.h"
#include "urlremaps.h"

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

    // A link (UTF-8) found in the document at `document` (a file: or web
    // address) whose base is `base` (the document itself unless it names
    // another). Line breaks and tabs inside it and blanks around it are
    // dropped, as browsers do. A web page's links to local files are skipped.
    LinkTarget resolve(std::string_view link, const QUrl &document, const QUrl &base) const;

    // A URL given as an argument or a line of a URL file, after --remap.
    LinkTarget remapped(const LinkTarget &target) const;

private:
    Settings m_settings;
    QUrl m_root; // rootDir as a folder's file: URL, with its final '/'
};
