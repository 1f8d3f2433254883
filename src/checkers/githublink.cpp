#include "checkers/githublink.h"

#include "fragment/codelines.h"
#include "markdown/markdowndocument.h"
#include "markdown/markdownreading.h"

#include <QUrlQuery>

#include <algorithm>

namespace {

// The first segments of github.com's own pages (/features/actions,
// /orgs/x/people, ...), which no account may be named: such a path is no
// repository's.
constexpr const char *GitHubOwnPages[] = {
    "about", "account", "apps", "blog", "codespaces", "collections", "contact", "copilot", "customer-stories",
    "dashboard", "discussions", "enterprise", "events", "explore", "features", "home", "issues", "join", "login",
    "logout", "marketplace", "new", "notifications", "organizations", "orgs", "pricing", "pulls", "readme",
    "search", "security", "sessions", "settings", "signup", "site", "solutions", "sponsors", "stars", "team",
    "topics", "trending", "users", "watching",
};

// The extensions of the files GitHub renders as Markdown.
constexpr const char *MarkdownExtensions[] = {"md", "markdown", "mdown", "mkdn", "mkd", "mdwn", "mkdown"};
// Those of the other markup it renders, whose headings are not read here.
constexpr const char *OtherMarkupExtensions[] = {"rst", "rest", "adoc", "asciidoc", "asc", "org", "textile",
                                                 "creole", "mediawiki", "wiki", "pod", "rdoc", "ipynb"};

bool isOwnPage(const QString &segment)
{
    const QString lower = segment.toLower();
    return std::any_of(std::begin(GitHubOwnPages), std::end(GitHubOwnPages),
                       [&](const char *page) { return lower == QLatin1StringView(page); });
}

// An account's name: letters, digits, '-' (and '_' of managed users).
bool isOwnerName(const QString &name)
{
    if (name.isEmpty() || name.size() > 39 || name.startsWith(u'-'))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_';
    });
}

// A repository's name: letters, digits, '.', '-', '_', and not "." or "..".
bool isRepositoryName(const QString &name)
{
    if (name.isEmpty() || name.size() > 100 || name == u"." || name == u"..")
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' || c == u'.';
    });
}

bool hasExtension(const QString &fileName, const auto &extensions)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QString extension = fileName.sliced(dot + 1).toLower();
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](const char *each) { return extension == QLatin1StringView(each); });
}

} // namespace

bool GitHubLink::isGitHubPage(const QUrl &url)
{
    // QUrl keeps a host in lower case.
    return url.host() == u"github.com" && (url.scheme() == u"https" || url.scheme() == u"http");
}

std::optional<GitHubLink> GitHubLink::of(const QUrl &url)
{
    const int defaultPort = url.scheme() == u"https" ? 443 : 80;
    if (!isGitHubPage(url) || !url.userInfo().isEmpty() || url.port(defaultPort) != defaultPort)
        return std::nullopt;
    QStringList segments = url.path(QUrl::FullyEncoded).split(u'/');
    segments.removeFirst(); // before the path's first '/'
    if (segments.size() > 2 && segments.last().isEmpty())
        segments.removeLast(); // a folder's trailing slash
    if (segments.size() < 2 || segments.contains(QString()))
        return std::nullopt;
    GitHubLink link;
    link.m_owner = segments.at(0);
    link.m_repository = segments.at(1);
    // A clone's address names the repository too.
    if (segments.size() == 2 && link.m_repository.endsWith(QLatin1StringView(".git")))
        link.m_repository.chop(4);
    if (!isOwnerName(link.m_owner) || isOwnPage(link.m_owner) || !isRepositoryName(link.m_repository))
        return std::nullopt;
    if (segments.size() == 2)
        return link;
    const QString &kind = segments.at(2);
    link.m_rest = segments.mid(3);
    if (kind == u"blob" && link.m_rest.size() >= 2)
        link.m_kind = Kind::Blob;
    else if (kind == u"tree" && !link.m_rest.isEmpty())
        link.m_kind = Kind::Tree;
    else
        return std::nullopt;
    link.m_plain = QUrlQuery(url).queryItemValue(QStringLiteral("plain")) == u"1";
    return link;
}

int GitHubLink::attempts() const
{
    switch (m_kind) {
    case Kind::Repository:
        return 1;
    case Kind::Blob: // a file's path has a segment at least
        return std::min<int>(MaxAttempts, int(m_rest.size()) - 1);
    case Kind::Tree: // a folder's may be empty: the repository's top
        return std::min<int>(MaxAttempts, int(m_rest.size()));
    }
    return 1;
}

QUrl GitHubLink::apiUrl(int attempt) const
{
    QByteArray address = "https://api.github.com/repos/" + m_owner.toLatin1() + '/' + m_repository.toLatin1();
    if (m_kind == Kind::Repository)
        return QUrl::fromEncoded(address, QUrl::StrictMode);
    Q_ASSERT(attempt >= 0 && attempt < attempts());
    const qsizetype refSegments = attempt + 1;
    address += "/contents";
    const QStringList path = m_rest.mid(refSegments);
    if (!path.isEmpty())
        address += '/' + path.join(u'/').toLatin1();
    // The ref goes in the query: decoded, then encoded all but its slashes,
    // so that a '+', '&' or '#' in it stays itself.
    const QByteArray ref = QByteArray::fromPercentEncoding(m_rest.first(refSegments).join(u'/').toLatin1());
    address += "?ref=" + ref.toPercentEncoding("/");
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

std::optional<FragmentTarget::Kind> GitHubLink::shownAs() const
{
    if (m_kind != Kind::Blob)
        return std::nullopt;
    const QString fileName = QUrl::fromPercentEncoding(m_rest.last().toLatin1());
    if (hasExtension(fileName, MarkdownExtensions))
        return m_plain ? FragmentTarget::Kind::CodeFile : FragmentTarget::Kind::RenderedMarkdown;
    if (hasExtension(fileName, OtherMarkupExtensions) && !m_plain)
        return std::nullopt;
    return FragmentTarget::Kind::CodeFile;
}

std::optional<GitHubLink::Places> GitHubLink::placesIn(QByteArrayView contents, QByteArrayView contentType) const
{
    const std::optional<FragmentTarget::Kind> shown = shownAs();
    const std::string_view bytes(contents.data(), std::size_t(contents.size()));
    // The API answers a folder (a blob link to one) with its listing in JSON;
    // a file's raw bytes come as its own media type.
    if (!shown || contentType.toByteArray().trimmed().toLower().startsWith("application/json") || looksBinary(bytes))
        return std::nullopt;
    Places places;
    places.target.kind = *shown;
    if (*shown == FragmentTarget::Kind::CodeFile) {
        LineCounter lines;
        lines.add(bytes);
        places.target.lineCount = lines.lineCount();
        return places;
    }
    bool truncated = false;
    DocumentLinks read = readMarkdownDocument(bytes, &truncated);
    if (truncated)
        return std::nullopt; // a heading may lie past what was read
    places.names = std::move(read.anchors);
    return places;
}
