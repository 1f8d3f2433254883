#include "url/linkresolver.h"

#include "document/asciichars.h"
#include "url/dotsegments.h"

#include <QDir>

#include <algorithm>

namespace {

// `relative` resolved against `from`. QUrl::fromLocalFile() makes a file:
// URL without an authority, against which a path that comes to start with
// "//" (a ".." up to the root, then an empty segment) makes the URL
// invalid; with the empty authority that "file:///" writes it is valid,
// "file:////x", as plainLink() makes it by string work.
QUrl resolvedFrom(QUrl from, const QUrl &relative)
{
    QUrl resolved = from.resolved(relative);
    if (!resolved.isValid() && from.isLocalFile() && from.host().isEmpty()) {
        from.setHost(QStringLiteral(""));
        resolved = from.resolved(relative);
    }
    return resolved;
}

LinkTarget skipped(const QString &text, const QString &detail)
{
    return uncheckedTarget(LinkTarget::Kind::Skipped, text, detail);
}

} // namespace

LinkResolver::LinkResolver(Settings settings)
    : m_settings(std::move(settings))
{
    if (!m_settings.rootDir.isEmpty())
        m_root = rootOf(m_settings.rootDir);
}

QUrl LinkResolver::rootOf(const QString &folder)
{
    QString root = QDir::cleanPath(QDir(folder).absolutePath());
    if (!root.endsWith(u'/'))
        root += u'/';
    return QUrl::fromLocalFile(root);
}

QUrl LinkResolver::baseOf(const QUrl &document, std::string_view named, const QUrl &documentRoot) const
{
    if (named.empty())
        return document;
    const QString text = QString::fromUtf8(named.data(), qsizetype(named.size())).trimmed();
    const QUrl base(text, QUrl::TolerantMode);
    if (!base.isValid())
        return document;
    if (document.isLocalFile() && text.startsWith(u'/') && !text.startsWith(QStringLiteral("//"))) {
        const QUrl &root = rootFor(documentRoot);
        return root.isEmpty() ? QUrl() : underRoot(text, root);
    }
    return resolvedFrom(document, base);
}

QUrl LinkResolver::underRoot(const QString &link, const QUrl &root)
{
    // Resolved against "/" first, its dot segments go as a server's do.
    const QUrl fromRoot = QUrl(QStringLiteral("file:///")).resolved(QUrl(link, QUrl::TolerantMode));
    QUrl resolved = fromRoot;
    resolved.setPath(root.path(QUrl::FullyEncoded) + fromRoot.path(QUrl::FullyEncoded).mid(1), QUrl::TolerantMode);
    return resolved;
}

LinkTarget LinkResolver::resolve(std::string_view link, const QUrl &document, const QUrl &base,
                                 const QUrl &documentRoot) const
{
    QString text = QString::fromUtf8(link.data(), qsizetype(link.size()));
    text.remove(u'\r');
    text.remove(u'\n');
    text.remove(u'\t');
    text = text.trimmed();
    if (text.isEmpty())
        return skipped(text, QStringLiteral("empty link"));
    if (text.startsWith(u'#')) {
        if (!m_settings.fragmentsToo || text.size() == 1)
            return skipped(text, QStringLiteral("fragment only"));
        QUrl self = document;
        self.setFragment(text.mid(1), QUrl::TolerantMode);
        return targetFromUrl(self, text);
    }

    const QUrl relative(text, QUrl::TolerantMode);
    if (!relative.isValid())
        return uncheckedTarget(LinkTarget::Kind::Invalid, text, QStringLiteral("invalid URL"));
    QUrl resolved;
    // A local document's root-relative base, with no root folder known.
    const bool baseUnknown = base.isEmpty() && document.isLocalFile();
    const bool local = base.isLocalFile() || baseUnknown;
    if (local && text.startsWith(QStringLiteral("//"))) {
        resolved = QUrl(QStringLiteral("http:") + text, QUrl::TolerantMode); // no scheme to inherit
    } else if (local && text.startsWith(u'/') && relative.scheme().isEmpty()) {
        const QUrl &root = rootFor(documentRoot);
        if (root.isEmpty())
            return skipped(text, QStringLiteral("root-relative link; --root-dir says where the site's root is"));
        resolved = underRoot(text, root);
    } else if (baseUnknown && relative.scheme().isEmpty()) {
        return skipped(text, QStringLiteral("relative to a root-relative <base href>; --root-dir says where the "
                                            "site's root is"));
    } else {
        resolved = resolvedFrom(baseUnknown ? document : base, relative);
    }
    if (!local && resolved.isLocalFile())
        return skipped(text, QStringLiteral("local file link on a web page"));
    if (!m_settings.remaps.isEmpty()) {
        const QString written = resolved.toString(QUrl::FullyEncoded);
        const UrlRemaps::Rewrite rewrite = m_settings.remaps.apply(written);
        if (rewrite.url != written) {
            if (urlSchemeOf(rewrite.url).isEmpty())
                return withoutScheme(text, rewrite);
            resolved = QUrl(rewrite.url, QUrl::TolerantMode);
        }
    }
    return targetFromUrl(resolved, text);
}

LinkTarget LinkResolver::remapped(const LinkTarget &target) const
{
    if (m_settings.remaps.isEmpty()
        || (target.kind != LinkTarget::Kind::Http && target.kind != LinkTarget::Kind::File))
        return target;
    const QString written = target.textWithFragment();
    const UrlRemaps::Rewrite rewrite = m_settings.remaps.apply(written);
    if (rewrite.url == written)
        return target;
    if (urlSchemeOf(rewrite.url).isEmpty())
        return withoutScheme(written, rewrite);
    return targetFromArgument(rewrite.url);
}

LinkTarget LinkResolver::withoutScheme(const QString &written, const UrlRemaps::Rewrite &rewrite) const
{
    return uncheckedTarget(LinkTarget::Kind::Invalid, written,
                           QStringLiteral("--remap '%1' made it %2, which has no scheme")
                               .arg(m_settings.remaps.patternOf(rewrite.rule), withoutPassword(rewrite.url)));
}

LinkResolver::LocalBase LinkResolver::localBase(const QUrl &document)
{
    LocalBase base;
    base.self = QString::fromLatin1(document.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery).toEncoded());
    base.folder = base.self.left(base.self.lastIndexOf(u'/') + 1);
    // Resolution removes the dot segments of the document's own path too,
    // which plainLink() keeps as they are: such a document (whose path was
    // not cleaned) takes resolve() for all its links.
    if (hasDotSegments(base.folder))
        base.folder.clear();
    return base;
}

bool LinkResolver::plainLink(std::string_view link, const LocalBase &document, QString *text,
                             QString *fragment) const
{
    if (!m_settings.remaps.isEmpty() || link.empty() || link[0] == '/' || !document.folder.startsWith(u"file:///"))
        return false;
    const std::size_t hash = link.find('#');
    const std::string_view path = link.substr(0, hash);
    const std::string_view named = hash == std::string_view::npos ? std::string_view() : link.substr(hash + 1);
    for (char c : path)
        if (!isUnreserved(c) && c != '/')
            return false;
    for (char c : named)
        if (!isUnreserved(c))
            return false;
    // Written into the caller's strings: kept from link to link, they
    // keep their memory.
    if (path.empty()) {
        // A fragment alone names this document, when fragments count.
        if (!m_settings.fragmentsToo || named.empty())
            return false;
        text->resize(0);
        text->append(document.self);
    } else {
        // Never above the root: "file:///" stays.
        writeWithoutDotSegments(*text, document.folder, qsizetype(std::string_view("file:///").size()), path);
    }
    fragment->resize(qsizetype(named.size()));
    std::copy(named.begin(), named.end(), reinterpret_cast<char16_t *>(fragment->data()));
    return true;
}
