#include "linkresolver.h"

#include <QDir>

namespace {

LinkTarget skipped(const QString &text, const QString &detail)
{
    LinkTarget target;
    target.kind = LinkTarget::Kind::Skipped;
    target.text = text;
    target.detail = detail;
    return target;
}

} // namespace

LinkResolver::LinkResolver(Settings settings)
    : m_settings(std::move(settings))
{
    if (!m_settings.rootDir.isEmpty()) {
        QString root = QDir::cleanPath(QDir(m_settings.rootDir).absolutePath());
        if (!root.endsWith(u'/'))
            root += u'/';
        m_root = QUrl::fromLocalFile(root);
    }
}

LinkTarget LinkResolver::resolve(std::string_view link, const QUrl &document, const QUrl &base) const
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
    if (!relative.isValid()) {
        LinkTarget invalid;
        invalid.text = text;
        invalid.detail = QStringLiteral("invalid URL");
        return invalid;
    }
    QUrl resolved;
    const bool local = base.isLocalFile();
    if (local && text.startsWith(QStringLiteral("//"))) {
        resolved = QUrl(QStringLiteral("http:") + text, QUrl::TolerantMode); // no scheme to inherit
    } else if (local && text.startsWith(u'/') && relative.scheme().isEmpty()) {
        if (m_root.isEmpty())
            return skipped(text, QStringLiteral("root-relative link; --root-dir says where the site's root is"));
        resolved = m_root.resolved(QUrl(text.mid(1), QUrl::TolerantMode));
    } else {
        resolved = base.resolved(relative);
    }
    if (!local && resolved.isLocalFile())
        return skipped(text, QStringLiteral("local file link on a web page"));
    if (!m_settings.remaps.isEmpty()) {
        const QString written = resolved.toString(QUrl::FullyEncoded);
        const QString rewritten = m_settings.remaps.apply(written);
        if (rewritten != written)
            resolved = QUrl(rewritten, QUrl::TolerantMode);
    }
    return targetFromUrl(resolved, text);
}

LinkTarget LinkResolver::remapped(const LinkTarget &target) const
{
    if (m_settings.remaps.isEmpty()
        || (target.kind != LinkTarget::Kind::Http && target.kind != LinkTarget::Kind::File))
        return target;
    const QString written = target.textWithFragment();
    const QString rewritten = m_settings.remaps.apply(written);
    return rewritten == written ? target : targetFromArgument(rewritten);
}
