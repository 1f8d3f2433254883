// What korvel-check makes of its inputs before anything is checked: the
// arguments (URLs, files, folders, globs), the kind of each document, the URLs
// of plain text, how links of local files resolve (root folder, --remap), and
// which fragments a file defines. Real files in a temporary folder.
#include "core/repositoryroot.h"
#include "inputs/documentbatch.h"
#include "inputs/documentkind.h"
#include "inputs/folderwalk.h"
#include "inputs/inputcollector.h"
#include "inputs/urlfile.h"
#include "harvest/linebuffer.h"
#include "url/linkresolver.h"
#include "results/localfiles.h"
#include "document/texturls.h"
#include "url/urlremaps.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Kind = CollectedInput::Kind;
using Input = InputArgument;

Q_DECLARE_METATYPE(DocumentKind)
Q_DECLARE_METATYPE(LinkTarget::Kind)

namespace {

// "url@line:column" for each URL found, for a compact table.
QStringList shown(const std::vector<FoundLink> &links)
{
    QStringList out;
    for (const FoundLink &link : links)
        out += QStringLiteral("%1@%2:%3").arg(QString::fromStdString(link.url)).arg(link.line).arg(link.column);
    return out;
}

} // namespace

class TstDocumentInputs : public QObject
{
    Q_OBJECT

private slots:
    void textUrls_data();
    void textUrls();
    void documentKinds_data();
    void documentKinds();
    void remaps_data();
    void remaps();
    void remapErrors_data();
    void remapErrors();
    void resolving_data();
    void resolving();
    void plainLinks_data();
    void plainLinks();
    void fragments_data();
    void fragments();
    void arguments();
    void argumentsWithoutDocuments_data();
    void argumentsWithoutDocuments();
    void unreadableDocuments_data();
    void unreadableDocuments();
    void markdownRoots_data();
    void markdownRoots();
    void urlFiles_data();
    void urlFiles();
    void folderWalk();
    void globs_data();
    void globs();

private:
    QTemporaryDir m_dir;
};

void TstDocumentInputs::textUrls_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("one in a sentence") << QByteArray("See https://a.test/x.")
                                       << QStringList{"https://a.test/x@1:5"};
    QTest::newRow("line and column, CR LF and UTF-8")
        << QByteArray("first\r\nÄä http://b.test/\nftp://c.test/f file:///tmp/x")
        << QStringList{"http://b.test/@2:4", "ftp://c.test/f@3:1", "file:///tmp/x@3:16"};
    QTest::newRow("in parentheses, its own kept")
        << QByteArray("(see http://w.test/A_(b)) and (http://w.test/c)")
        << QStringList{"http://w.test/A_(b)@1:6", "http://w.test/c@1:32"};
    QTest::newRow("quotes and angle brackets end it")
        << QByteArray("<http://q.test/a> \"http://q.test/b\" 'http://q.test/c'")
        << QStringList{"http://q.test/a@1:2", "http://q.test/b@1:20", "http://q.test/c@1:38"};
    QTest::newRow("other schemes and bare names are not links")
        << QByteArray("mailto:a@b.test www.x.test gopher://g.test x2http://h.test") << QStringList{};
    QTest::newRow("scheme alone") << QByteArray("http:// and https://.") << QStringList{};
    QTest::newRow("capital scheme, query and fragment")
        << QByteArray("HTTPS://U.test/p?q=1&r=2#frag, then") << QStringList{"HTTPS://U.test/p?q=1&r=2#frag@1:1"};
    QTest::newRow("a NUL byte ends it") << QByteArray("http://n.test/a\0b", 17) << QStringList{"http://n.test/a@1:1"};
}

void TstDocumentInputs::textUrls()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, found);
    QCOMPARE(shown(findTextUrls(std::string_view(text.constData(), std::size_t(text.size())))), found);
}

void TstDocumentInputs::documentKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<bool>("inFolders");

    QTest::newRow("html by name") << "a/page.HTML" << QByteArray("plain") << DocumentKind::Html << true;
    QTest::newRow("htm") << "x.htm" << QByteArray() << DocumentKind::Html << true;
    QTest::newRow("markdown") << "README.md" << QByteArray("<html>") << DocumentKind::Markdown << true;
    QTest::newRow("markdown, long name") << "notes.markdown" << QByteArray() << DocumentKind::Markdown << true;
    QTest::newRow("html by its doctype") << "page" << QByteArray("\xEF\xBB\xBF\n  <!DOCTYPE html><p>")
                                         << DocumentKind::Html << false;
    QTest::newRow("html by its tag") << "out.txt" << QByteArray("<html lang=en>") << DocumentKind::Html << false;
    QTest::newRow("plain text") << "urls.txt" << QByteArray("http://a.test/\n") << DocumentKind::Text << false;
    QTest::newRow("xml is text") << "feed.xml" << QByteArray("<?xml version='1.0'?>") << DocumentKind::Text
                                 << false;
}

void TstDocumentInputs::documentKinds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, head);
    QFETCH(DocumentKind, kind);
    QFETCH(bool, inFolders);
    QCOMPARE(documentKindOf(name, std::string_view(head.constData(), std::size_t(head.size()))), kind);
    QCOMPARE(isSiteDocument(name), inFolders);
}

void TstDocumentInputs::remaps_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    const QStringList site{"https://www\\.example\\.test/(.*) file:///srv/site/$1"};
    QTest::newRow("a site's own address to its files") << site << "https://www.example.test/a/b.html#s"
                                                      << "file:///srv/site/a/b.html#s";
    QTest::newRow("no match: as it is") << site << "https://other.test/" << "https://other.test/";
    QTest::newRow("the first matching rule wins")
        << QStringList{"^http://a\\.test/ http://b.test/", "^http://.* http://c.test/"} << "http://a.test/x"
        << "http://b.test/x";
    QTest::newRow("${1} and $$") << QStringList{"^http://(\\w+)\\.test/ http://${1}0.test/$$"} << "http://ab.test/"
                                 << "http://ab0.test/$";
    QTest::newRow("blanks around the rule") << QStringList{"  ^ftp:   http:  "} << "ftp://f.test/"
                                            << "http://f.test/";
    QTest::newRow("a group first") << QStringList{"^(https?://)www\\. ${1}"} << "https://www.a.test/"
                                   << "https://a.test/";
}

void TstDocumentInputs::remaps()
{
    QFETCH(QStringList, rules);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    UrlRemaps remaps;
    for (const QString &rule : rules) {
        QString error;
        QVERIFY2(remaps.add(rule, &error), qPrintable(error));
    }
    QCOMPARE(remaps.apply(url).url, expected);
}

void TstDocumentInputs::remapErrors_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("error");
    QTest::newRow("no replacement") << "^http://a" << "a regex and its replacement, separated by a blank";
    QTest::newRow("bad regex") << "(http x" << "the regex is invalid: missing closing parenthesis";
    const QString noScheme = QStringLiteral("the replacement starts with neither a scheme (https:, file:) nor a group "
                                            "($1): without a scheme a URL's start would be taken for a host name");
    QTest::newRow("a name for a replacement") << "https://example.com invalid" << noScheme;
    QTest::newRow("a host and port for a replacement") << "^http://a localhost:8080" << noScheme;
    QTest::newRow("a path for a replacement") << "^https://a.test/ /srv/site/" << noScheme;
    QTest::newRow("an escaped dollar is no group") << "^x $$1" << noScheme;
}

void TstDocumentInputs::remapErrors()
{
    QFETCH(QString, rule);
    QFETCH(QString, error);
    UrlRemaps remaps;
    QString reason;
    QVERIFY(!remaps.add(rule, &reason));
    QCOMPARE(reason, error);
    QVERIFY(remaps.isEmpty());
}

void TstDocumentInputs::resolving_data()
{
    QTest::addColumn<QString>("rootDir");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("base"); // its <base href>, as written; empty: none
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<LinkTarget::Kind>("kind");
    QTest::addColumn<QString>("text");     // with its fragment
    QTest::addColumn<QString>("detail");

    const QString page = QStringLiteral("file:///site/docs/page.html");
    using K = LinkTarget::Kind;
    QTest::newRow("relative, against the file's folder")
        << QString() << QStringList() << page << QString() << QByteArray("../a.html#s") << K::File
        << "file:///site/a.html#s" << QString();
    QTest::newRow("folder link") << QString() << QStringList() << page << QString() << QByteArray("sub/") << K::File
                                 << "file:///site/docs/sub/" << QString();
    QTest::newRow("root-relative without --root-dir")
        << QString() << QStringList() << page << QString() << QByteArray("/css/x.css") << K::Skipped << "/css/x.css"
        << "root-relative link; --root-dir says where the site's root is";
    QTest::newRow("root-relative against --root-dir")
        << "/srv/www" << QStringList() << page << QString() << QByteArray("/css/x.css?v=2#top") << K::File
        << "file:///srv/www/css/x.css#top" << QString();
    QTest::newRow("the root itself") << "/srv/www/" << QStringList() << page << QString() << QByteArray("/") << K::File
                                     << "file:///srv/www/" << QString();
    QTest::newRow("scheme-relative: the web")
        << QString() << QStringList() << page << QString() << QByteArray("//cdn.test/lib.js") << K::Http
        << "http://cdn.test/lib.js" << QString();
    QTest::newRow("base named by the page")
        << QString() << QStringList() << page << "https://docs.test/v2/" << QByteArray("intro.html") << K::Http
        << "https://docs.test/v2/intro.html" << QString();
    QTest::newRow("line breaks and blanks dropped")
        << QString() << QStringList() << page << QString() << QByteArray("  a\n.html\t ") << K::File
        << "file:///site/docs/a.html" << QString();
    QTest::newRow("fragment alone: the document itself")
        << QString() << QStringList() << page << QString() << QByteArray("#part") << K::File
        << "file:///site/docs/page.html#part" << QString();
    QTest::newRow("'#' alone") << QString() << QStringList() << page << QString() << QByteArray("#") << K::Skipped << "#"
                               << "fragment only";
    QTest::newRow("remapped to local files")
        << QString() << QStringList{"^https://site\\.test/ file:///site/"} << page << page
        << QByteArray("https://site.test/b.html#x") << K::File << "file:///site/b.html#x" << QString();
    QTest::newRow("remapped after resolving")
        << QString() << QStringList{"^file:///site/docs/ http://127.0.0.2/"} << page << page
        << QByteArray("c.html") << K::Http << "http://127.0.0.2/c.html" << QString();
    QTest::newRow("remapped into no URL: invalid, never a host")
        << QString() << QStringList{"^https://(.*)\\.example\\.test/ $1"} << page << QString()
        << QByteArray("https://docs.example.test/a.html") << K::Invalid << "https://docs.example.test/a.html"
        << "--remap '^https://(.*)\\.example\\.test/' made it docsa.html, which has no scheme";
    QTest::newRow("web page's link to a file")
        << QString() << QStringList() << "http://w.test/p" << QString() << QByteArray("file:///etc/passwd")
        << K::Skipped << "file:///etc/passwd" << "local file link on a web page";
    QTest::newRow("web page's root-relative link")
        << "/srv/www" << QStringList() << "http://w.test/a/p" << QString() << QByteArray("/x") << K::Http
        << "http://w.test/x" << QString();
    const QString reason = QStringLiteral("root-relative link; --root-dir says where the site's root is");
    QTest::newRow("root-relative, climbing: stays under the root")
        << "/srv/www" << QStringList() << page << QString() << QByteArray("/../secret.html") << K::File
        << "file:///srv/www/secret.html" << QString();
    QTest::newRow("root-relative, climbing by encoded dots: stays under the root")
        << "/srv/www" << QStringList() << page << QString() << QByteArray("/%2e%2e/%2E%2E/x.html") << K::File
        << "file:///srv/www/x.html" << QString();
    QTest::newRow("a root-relative base, against --root-dir")
        << "/srv/www" << QStringList() << page << "/based/" << QByteArray("page.html") << K::File
        << "file:///srv/www/based/page.html" << QString();
    QTest::newRow("a root-relative base, climbing: stays under the root")
        << "/srv/www" << QStringList() << page << "/../../b/" << QByteArray("p.html#s") << K::File
        << "file:///srv/www/b/p.html#s" << QString();
    QTest::newRow("a root-relative base without --root-dir: its relative links skipped")
        << QString() << QStringList() << page << "/based/" << QByteArray("page.html") << K::Skipped << "page.html"
        << "relative to a root-relative <base href>; --root-dir says where the site's root is";
    QTest::newRow("a root-relative base without --root-dir: a root-relative link")
        << QString() << QStringList() << page << "/based/" << QByteArray("/x.html") << K::Skipped << "/x.html" << reason;
    QTest::newRow("a root-relative base without --root-dir: a web link")
        << QString() << QStringList() << page << "/based/" << QByteArray("https://a.test/x") << K::Http
        << "https://a.test/x" << QString();
    QTest::newRow("a relative base of a local file")
        << QString() << QStringList() << page << "../other/" << QByteArray("p.html") << K::File
        << "file:///site/other/p.html" << QString();
    QTest::newRow("up to the file system's root, then an empty segment")
        << QString() << QStringList() << page << QString() << QByteArray("../../..//x.html?q#s") << K::File
        << "file:////x.html#s" << QString();
    QTest::newRow("a base up to the file system's root, then an empty segment")
        << QString() << QStringList() << page << "../../..//b/" << QByteArray("p.html") << K::File
        << "file:////b/p.html" << QString();
    QTest::newRow("mail") << QString() << QStringList() << page << QString() << QByteArray("mailto:a@b.test") << K::Skipped
                          << "mailto:a@b.test" << "not a web link: mailto:";
}

void TstDocumentInputs::resolving()
{
    QFETCH(QString, rootDir);
    QFETCH(QStringList, rules);
    QFETCH(QString, document);
    QFETCH(QString, base);
    QFETCH(QByteArray, link);
    QFETCH(LinkTarget::Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, detail);

    LinkResolver::Settings settings;
    settings.rootDir = rootDir;
    settings.fragmentsToo = true;
    for (const QString &rule : rules) {
        QString error;
        QVERIFY(settings.remaps.add(rule, &error));
    }
    const LinkResolver resolver(settings);
    const QByteArray named = base.toUtf8();
    // A local document's URL made as the run makes it.
    const QUrl documentUrl = document.startsWith(u"file:") ? QUrl::fromLocalFile(QUrl(document).toLocalFile())
                                                           : QUrl(document);
    const LinkTarget target = resolver.resolve(std::string_view(link.constData(), std::size_t(link.size())), documentUrl,
                                               resolver.baseOf(documentUrl, std::string_view(named.constData(), std::size_t(named.size()))));
    QCOMPARE(target.kind, kind);
    QCOMPARE(target.textWithFragment(), text);
    QCOMPARE(target.detail, detail);
}

// Links that take the string-only path resolve to what resolve() makes of
// them; the others are left to it.
void TstDocumentInputs::plainLinks_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<bool>("plain");

    const QString page = QStringLiteral("/site/s/012/p.html");
    const QString odd = QStringLiteral("/my site/caf\u00e9/p.html");
    QTest::newRow("same folder") << page << QByteArray("01207.html") << true;
    QTest::newRow("up and over, with a fragment") << page << QByteArray("../015/01503.html#sec-4") << true;
    QTest::newRow("a folder") << page << QByteArray("../015/") << true;
    QTest::newRow("up to the folder itself") << page << QByteArray("..") << true;
    QTest::newRow("dot segments inside") << page << QByteArray("a/./b/../c.html") << true;
    QTest::newRow("a final dot") << page << QByteArray("a/.") << true;
    QTest::newRow("above the root stays at the root") << page << QByteArray("../../../../../x.html") << true;
    QTest::newRow("empty segments kept") << page << QByteArray("a//b.html") << true;
    QTest::newRow("tilde and underscore") << page << QByteArray("~u/_x.html") << true;
    QTest::newRow("fragment alone") << page << QByteArray("#sec-1") << true;
    QTest::newRow("empty fragment") << page << QByteArray("x.html#") << true;
    QTest::newRow("folder needing encoding") << odd << QByteArray("../b.html#t") << true;
    QTest::newRow("hash alone") << page << QByteArray("#") << false;
    QTest::newRow("root-relative") << page << QByteArray("/x.html") << false;
    QTest::newRow("network-path") << page << QByteArray("//host/x") << false;
    QTest::newRow("a scheme") << page << QByteArray("mailto:a@b.test") << false;
    QTest::newRow("a query") << page << QByteArray("x.html?a=1") << false;
    QTest::newRow("percent") << page << QByteArray("a%20b.html") << false;
    QTest::newRow("a space") << page << QByteArray("a b.html") << false;
    QTest::newRow("blanks around") << page << QByteArray(" x.html") << false;
    QTest::newRow("non-ASCII") << page << QByteArray("caf\xc3\xa9.html") << false;
    QTest::newRow("fragment with other characters") << page << QByteArray("x.html#a:b") << false;
    QTest::newRow("a backslash") << page << QByteArray("a\\b.html") << false;
    QTest::newRow("up to the root, then an empty segment") << page << QByteArray("../../../..//x.html#s") << true;
    // Resolution removes the dot segments of the document's own path too,
    // which string work would keep: read from a folder, the path comes
    // cleaned; when it does not, its links take resolve().
    QTest::newRow("document path with dot segments") << QStringLiteral("/site/s/../012/p.html")
                                                     << QByteArray("01207.html") << false;
}

void TstDocumentInputs::plainLinks()
{
    QFETCH(QString, document);
    QFETCH(QByteArray, link);
    QFETCH(bool, plain);

    LinkResolver::Settings settings;
    settings.fragmentsToo = true;
    const LinkResolver resolver(settings);
    const QUrl self = QUrl::fromLocalFile(document);
    const std::string_view written(link.constData(), std::size_t(link.size()));
    QString text, fragment;
    QCOMPARE(resolver.plainLink(written, LinkResolver::localBase(self), &text, &fragment), plain);
    if (!plain)
        return;
    const LinkTarget target = resolver.resolve(written, self, self);
    QCOMPARE(target.kind, LinkTarget::Kind::File);
    QCOMPARE(text, target.text);
    QCOMPARE(fragment, target.fragment);

    // Never with --remap rules, nor a fragment alone when fragments do not count.
    LinkResolver::Settings remapping;
    QString error;
    QVERIFY(remapping.remaps.add(QStringLiteral("^x y:"), &error));
    QVERIFY(!LinkResolver(remapping).plainLink(written, LinkResolver::localBase(self), &text, &fragment));
    if (link.startsWith('#'))
        QVERIFY(!LinkResolver(LinkResolver::Settings()).plainLink(written, LinkResolver::localBase(self), &text,
                                                                  &fragment));
}

void TstDocumentInputs::fragments_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("matches");
    QTest::newRow("an id") << "intro" << true;
    QTest::newRow("case matters") << "Intro" << false;
    QTest::newRow("missing") << "nope" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("top, always") << "top" << true;
    QTest::newRow("TOP, always") << "TOP" << true;
    QTest::newRow("percent-encoded") << "caf%C3%A9" << true;
    QTest::newRow("written as defined, with a percent") << "100%25" << true;
    QTest::newRow("an id before a text fragment") << "intro:~:text=x" << true;
}

void TstDocumentInputs::fragments()
{
    QFETCH(QString, fragment);
    QFETCH(bool, matches);
    std::vector<std::string> anchors{"100%25", "café", "intro", "x"};
    std::sort(anchors.begin(), anchors.end());
    QCOMPARE(LocalFiles::hasPlace(LocalFiles::Places{FragmentTarget{}, anchors}, fragment), matches);
}

void TstDocumentInputs::arguments()
{
    QVERIFY(m_dir.isValid());
    const QString root = m_dir.path();
    QVERIFY(writeTestFile(root + "/site/index.html", "<a href=a.html>"));
    QVERIFY(writeTestFile(root + "/site/a.md", "# A"));
    QVERIFY(writeTestFile(root + "/urls.txt", "http://a.test/"));
    QVERIFY(writeTestFile(root + "/http:odd", "a file whose name looks like a URL"));

    const auto collect = [](const QList<Input> &inputs) { return collectInputs(inputs); };
    const Input url{Input::Kind::Url, QStringLiteral("https://a.test/")};
    CollectedInputs got = collect({url, {Input::Kind::Url, "-"}, {Input::Kind::Url, root + "/urls.txt"},
                                   {Input::Kind::Url, root + "/site"}, {Input::Kind::UrlFile, root + "/urls.txt"},
                                   {Input::Kind::Page, root + "/site/a.md"}, {Input::Kind::Page, "http://w.test/"},
                                   {Input::Kind::Url, root + "/http:odd"}, {Input::Kind::Url, "mailto:x@y.test"}});
    QCOMPARE(got.error, QString());
    QCOMPARE(got.inputs, (QList<CollectedInput>{{Kind::Url, "https://a.test/"},
                                                {Kind::UrlLines, "-"},
                                                {Kind::Document, root + "/urls.txt"},
                                                {Kind::Document, root + "/site/a.md", false, root + "/site"},
                                                {Kind::Document, root + "/site/index.html", false, root + "/site"},
                                                {Kind::UrlLines, root + "/urls.txt"},
                                                {Kind::Document, root + "/site/a.md", true},
                                                {Kind::WebPage, "http://w.test/"},
                                                {Kind::Document, root + "/http:odd"},
                                                {Kind::Url, "mailto:x@y.test"}}));

    // A name that is none of these is an error, never a host.
    for (const QString &bad : {QStringLiteral("urls.text"), QStringLiteral("example.com/x"),
                               QStringLiteral("localhost:8080")}) {
        got = collect({url, {Input::Kind::Url, bad}});
        QCOMPARE(got.error, QStringLiteral("'%1' is no file, folder, glob or URL (a URL needs its scheme, such as "
                                           "https://)")
                                .arg(bad));
    }
}

void TstDocumentInputs::argumentsWithoutDocuments_data()
{
    QTest::addColumn<QStringList>("arguments"); // in a folder that holds site/, empty/, text/ and nested/
    QTest::addColumn<QString>("error");

    QTest::newRow("an empty folder") << QStringList{"empty"} << "no HTML or Markdown file in folder empty";
    QTest::newRow("an empty folder beside one with documents") << QStringList{"site", "empty/"}
                                                               << "no HTML or Markdown file in folder empty/";
    QTest::newRow("a folder of other files only") << QStringList{"text"} << "no HTML or Markdown file in folder text";
    QTest::newRow("a folder of empty folders") << QStringList{"nested"} << "no HTML or Markdown file in folder nested";
    QTest::newRow("a glob that matches nothing, beside a good input")
        << QStringList{"site/index.html", "none/*.html"} << "no file matches none/*.html";
    QTest::newRow("a glob that matches only folders without documents")
        << QStringList{"nested/*", "site"} << "no HTML or Markdown file in the folders nested/* matches";
    QTest::newRow("a line break in a glob, shown on one line") << QStringList{"none\n/*.md"}
                                                               << "no file matches none\\n/*.md";
}

// A folder or glob that gives no document stops the run, naming it, however
// many others give some: a CI job whose documents moved must fail.
void TstDocumentInputs::argumentsWithoutDocuments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(writeTestFile(dir.filePath("site/index.html"), "<p>no links</p>"));
    QVERIFY(writeTestFile(dir.filePath("text/notes.txt"), "http://a.test/"));
    QVERIFY(QDir(dir.path()).mkpath("empty"));
    QVERIFY(QDir(dir.path()).mkpath("nested/a/b"));
    QVERIFY(QDir(dir.path()).mkpath("nested/c"));
    QList<Input> inputs;
    for (const QString &argument : arguments)
        inputs.append({Input::Kind::Url, argument});
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const CollectedInputs got = collectInputs(inputs);
    QDir::setCurrent(before);
    QCOMPARE(got.error, error);
    QVERIFY(got.warnings.isEmpty());
}

void TstDocumentInputs::unreadableDocuments_data()
{
    QTest::addColumn<QString>("argument"); // in a folder holding site/a.html and site/gone.md
    QTest::addColumn<QString>("foundAt");  // where the broken document is found; empty: the run stops

    QTest::newRow("found by a folder walk") << "site" << "site";
    QTest::newRow("found by a glob") << "site/*.*" << "site/*.*";
    QTest::newRow("named itself") << "site/gone.md" << "";
}

// A document that goes between the folder walk and its reading (as one that
// cannot be opened does): found by a walk or a glob, it is one broken result
// with why and the others are read; named itself, it stops the run.
void TstDocumentInputs::unreadableDocuments()
{
    QFETCH(QString, argument);
    QFETCH(QString, foundAt);
    QTemporaryDir dir;
    QVERIFY(writeTestFile(dir.filePath("site/a.html"), "<a href=gone.md>gone</a>"));
    QVERIFY(writeTestFile(dir.filePath("site/gone.md"), "[a](a.html)"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const CollectedInputs collected = collectInputs({{Input::Kind::Url, argument}});
    QVERIFY(QFile::remove(QStringLiteral("site/gone.md")));
    LinkPlaces places;
    for (const CollectedInput &input : collected.inputs) {
        LinkPlaces::Segment segment;
        segment.document = input;
        segment.unreadDocument = true;
        places.segments().append(segment);
    }
    TargetTable targets{LinkKey{false}};
    const LinkResolver resolver{LinkResolver::Settings()};
    QStringList warnings, unreadable;
    QString error;
    const bool read = readDocuments(places, targets, resolver, 1 << 20, {}, warnings, unreadable, &error);
    QDir::setCurrent(before);

    const QString why = QStringLiteral("cannot open site/gone.md: no such file or directory");
    QCOMPARE(read, !foundAt.isEmpty());
    if (!read) {
        QCOMPARE(error, why);
        return;
    }
    QCOMPARE(error, QString());
    QCOMPARE(unreadable, QStringList{why});
    QVERIFY(warnings.isEmpty());
    QStringList got; // "source: url (detail)" of every item
    for (const LinkPlaces::Segment &segment : places.segments()) {
        QVERIFY(!segment.unreadDocument);
        for (const LinkPlaces::Item &item : segment.items) {
            const LinkTarget &target = targets.at(item.target);
            got += QStringLiteral("%1: %2 (%3)").arg(segment.sourceName, target.text, target.detail);
            QCOMPARE(target.kind, target.detail.isEmpty() ? LinkTarget::Kind::File : LinkTarget::Kind::Invalid);
        }
    }
    const QString gone = QUrl::fromLocalFile(dir.filePath("site/gone.md")).toString(QUrl::FullyEncoded);
    QCOMPARE(got, (QStringList{"site/a.html: " + gone + " ()", foundAt + ": site/gone.md (" + why + ")"}));
}

void TstDocumentInputs::markdownRoots_data()
{
    QTest::addColumn<QString>("argument"); // in the folder markdownRoots() makes
    QTest::addColumn<QString>("rootDir");  // --root-dir, under that folder; empty: none
    QTest::addColumn<QString>("resolved"); // under that folder; empty: skipped

    QTest::newRow("in a work tree: its root") << "repo/docs" << "" << "repo/spec/sdk.md#forceflush";
    QTest::newRow("a file in a work tree: its root") << "repo/docs/a.md" << "" << "repo/spec/sdk.md#forceflush";
    QTest::newRow("a nested work tree: the nearest") << "repo/sub" << "" << "repo/sub/spec/sdk.md#forceflush";
    QTest::newRow("a linked worktree's .git file") << "linked/docs" << "" << "linked/spec/sdk.md#forceflush";
    QTest::newRow("no work tree: the folder argument") << "plain" << "" << "plain/spec/sdk.md#forceflush";
    QTest::newRow("no work tree, a file argument: its own folder")
        << "plain/docs/a.md" << "" << "plain/docs/spec/sdk.md#forceflush";
    QTest::newRow("--root-dir says otherwise") << "repo/docs" << "www" << "www/spec/sdk.md#forceflush";
    QTest::newRow("an HTML page keeps its rule: skipped") << "repo/page.html" << "" << "";
    QTest::newRow("an HTML page under --root-dir") << "repo/page.html" << "www" << "www/spec/sdk.md#forceflush";
}

// A Markdown file's root-relative link resolves as GitHub resolves it: under
// the root of the git work tree that holds the file (a .git folder, or the
// file a linked worktree has), else under the folder argument, else under
// the file's own folder; --root-dir says otherwise. An HTML page's are
// skipped without --root-dir, as before.
void TstDocumentInputs::markdownRoots()
{
    QFETCH(QString, argument);
    QFETCH(QString, rootDir);
    QFETCH(QString, resolved);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    if (!workTreeRoot(root).isEmpty())
        QSKIP("the temporary folder lies in a git work tree");
    const QByteArray markdown = "[x](/spec/sdk.md#forceflush)\n";
    QVERIFY(QDir(root).mkpath(QStringLiteral("repo/.git")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("repo/sub/.git")));
    QVERIFY(writeTestFile(root + "/linked/.git", "gitdir: /elsewhere/.git/worktrees/linked\n"));
    for (const char *name : {"repo/docs/a.md", "repo/sub/b.md", "linked/docs/a.md", "plain/docs/a.md"})
        QVERIFY(writeTestFile(root + u'/' + QLatin1StringView(name), markdown));
    QVERIFY(writeTestFile(root + "/repo/page.html", "<a href=\"/spec/sdk.md#forceflush\">x</a>\n"));

    const QString before = QDir::currentPath();
    QDir::setCurrent(root);
    const CollectedInputs collected = collectInputs({{Input::Kind::Url, argument}});
    QCOMPARE(collected.error, QString());
    QCOMPARE(collected.inputs.size(), 1);
    LinkPlaces places;
    LinkPlaces::Segment segment;
    segment.document = collected.inputs.first();
    segment.unreadDocument = true;
    places.segments().append(segment);
    TargetTable targets{LinkKey{true}};
    LinkResolver::Settings settings;
    if (!rootDir.isEmpty())
        settings.rootDir = root + u'/' + rootDir;
    const LinkResolver resolver(settings);
    QStringList warnings, unreadable;
    QString error;
    const bool read = readDocuments(places, targets, resolver, 1 << 20, {}, warnings, unreadable, &error);
    QDir::setCurrent(before);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(places.segments().first().items.size(), 1);
    const LinkTarget &target = targets.at(places.segments().first().items.first().target);
    if (resolved.isEmpty()) {
        QCOMPARE(target.kind, LinkTarget::Kind::Skipped);
        return;
    }
    QCOMPARE(target.kind, LinkTarget::Kind::File);
    const QString path = resolved.section(u'#', 0, 0);
    QCOMPARE(target.textWithFragment(), QUrl::fromLocalFile(root + u'/' + path).toString(QUrl::FullyEncoded)
                                            + QStringLiteral("#forceflush"));
}

void TstDocumentInputs::urlFiles_data()
{
    QTest::addColumn<QString>("name"); // in a folder holding urls.txt, long.txt and the folder "folder"
    QTest::addColumn<QString>("error"); // empty: read

    QTest::newRow("within the bound") << "urls.txt" << "";
    QTest::newRow("longer than the lines hold") << "long.txt"
                                                << "long.txt is too long: a list of URLs holds at most 64 bytes";
    QTest::newRow("missing") << "missing.txt" << "cannot open missing.txt: no such file or directory";
    QTest::newRow("a folder") << "folder" << "cannot open folder: it is a folder";
    QTest::newRow("a line break in its name, shown on one line")
        << "a\nb.txt" << "cannot open a\\nb.txt: no such file or directory";
}

// A URL file's failures in korvel-check's words, with the reason: not the
// window's LineBuffer's.
void TstDocumentInputs::urlFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(writeTestFile(dir.filePath("urls.txt"), "http://a.test/\nhttp://b.test/\n"));
    QVERIFY(writeTestFile(dir.filePath("long.txt"), QByteArray(65, 'x')));
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    LineBuffer lines(64);
    QString why;
    const bool loaded = loadUrlFile(lines, name, &why);
    QDir::setCurrent(before);
    QCOMPARE(why, error);
    QCOMPARE(loaded, error.isEmpty());
    QCOMPARE(lines.lineCount(), loaded ? 2 : 0);
}

void TstDocumentInputs::folderWalk()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/w";
    QVERIFY(writeTestFile(root + "/b.html", "x"));
    QVERIFY(writeTestFile(root + "/a/z.md", "x"));
    QVERIFY(writeTestFile(root + "/a/notes.txt", "x"));
    QVERIFY(writeTestFile(root + "/a/deeper/c.htm", "x"));
    QVERIFY(writeTestFile(root + "/.git/x.html", "x"));
    QVERIFY(writeTestFile(root + "/a/.hidden.html", "x"));
    // A link back up the tree: followed once, then the walk stops.
    QVERIFY(QFile::link(root, root + "/a/loop"));
    // A link to a folder outside: its files are found through the link.
    QVERIFY(writeTestFile(dir.path() + "/outside/o.html", "x"));
    QVERIFY(QFile::link(dir.path() + "/outside", root + "/linked"));

    QCOMPARE(siteDocumentsUnder(root), (QStringList{root + "/a/deeper/c.htm", root + "/a/z.md", root + "/b.html",
                                                   root + "/linked/o.html"}));
    QCOMPARE(siteDocumentsUnder(root + "/"), (QStringList{root + "/a/deeper/c.htm", root + "/a/z.md", root + "/b.html",
                                                         root + "/linked/o.html"}));
}

void TstDocumentInputs::globs_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("star") << "g/*.md" << QStringList{"g/a.md", "g/b.md"};
    QTest::newRow("question mark") << "g/?.md" << QStringList{"g/a.md", "g/b.md"};
    QTest::newRow("brackets") << "g/[a].*" << QStringList{"g/a.md"};
    QTest::newRow("any depth") << "g/**/*.md" << QStringList{"g/a.md", "g/b.md", "g/sub/deep/d.md", "g/sub/s.md"};
    QTest::newRow("a folder's part") << "g/s*/s.md" << QStringList{"g/sub/s.md"};
    QTest::newRow("hidden only when asked") << "g/.*" << QStringList{"g/.h.md"};
    QTest::newRow("nothing") << "g/*.rst" << QStringList{};
}

void TstDocumentInputs::globs()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, found);
    QTemporaryDir dir;
    for (const char *name : {"g/a.md", "g/b.md", "g/c.txt", "g/.h.md", "g/sub/s.md", "g/sub/deep/d.md"})
        QVERIFY(writeTestFile(dir.filePath(QLatin1StringView(name)), "x"));
    QVERIFY(isGlobPattern(pattern));
    // Relative patterns match from the working folder; absolute ones too.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QStringList relative = pathsMatching(pattern);
    QDir::setCurrent(before);
    QCOMPARE(relative, found);
    QStringList absolute;
    for (const QString &path : found)
        absolute += dir.path() + u'/' + path;
    QCOMPARE(pathsMatching(dir.path() + u'/' + pattern), absolute);
}

QTEST_GUILESS_MAIN(TstDocumentInputs)
#include "tst_documentinputs.moc"
