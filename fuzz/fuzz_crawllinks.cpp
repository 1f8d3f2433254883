// A crawled page's links resolved with what earlier links gave (CrawlLinks)
// against each resolved on its own (LinkResolver::resolve, then
// normalisedTarget()). The first line is the page's path and query on a
// web host, the second that of a <base> (empty: none); each further line
// is a link, read on that page, on a page beside it and on the first page
// again. Property: the two ways give the same target, field for field (a
// web target's text standing for its URL where it comes unparsed). The
// same lines read as a local document's (the first its path under
// /site/, with or without fragments counting): each link that
// LinkResolver::plainLink() resolves by string work alone gives what
// LinkResolver::resolve() gives.

#include "crawl/crawllinks.h"
#include "fuzzcheck.h"
#include "url/linkresolver.h"
#include "crawl/crawlurl.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <string_view>

namespace {

// got may be a web target left unparsed: its text is its URL.
bool same(const LinkTarget &got, const LinkTarget &b)
{
    const QUrl url = got.kind == LinkTarget::Kind::Http && got.url.isEmpty() ? QUrl(got.text, QUrl::StrictMode) : got.url;
    return got.kind == b.kind && got.text == b.text && got.fragment == b.fragment && got.detail == b.detail
           && url == b.url && url.toString(QUrl::FullyEncoded) == b.url.toString(QUrl::FullyEncoded)
           && (!got.url.isEmpty() || url.userInfo().isEmpty());
}

// A local document's links: plainLink() against resolve().
void checkLocalDocument(const QList<QByteArray> &lines, const LinkResolver &resolver)
{
    const QUrl document = QUrl::fromLocalFile(QStringLiteral("/site/") + QString::fromUtf8(lines.at(0)));
    const LinkResolver::LocalBase local = LinkResolver::localBase(document);
    QString text = QStringLiteral("memory of an earlier link, kept");
    QString fragment = text;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const std::string_view link(lines.at(i).constData(), std::size_t(lines.at(i).size()));
        if (!resolver.plainLink(link, local, &text, &fragment))
            continue;
        const LinkTarget expected = resolver.resolve(link, document, document);
        FUZZ_CHECK(expected.kind == LinkTarget::Kind::File && text == expected.text
                   && fragment == expected.fragment);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\n');
    if (lines.size() < 3)
        return 0;
    static const LinkResolver withFragments([] {
        LinkResolver::Settings settings;
        settings.fragmentsToo = true;
        return settings;
    }());
    static const LinkResolver withoutFragments{LinkResolver::Settings()};
    checkLocalDocument(lines, withFragments);
    checkLocalDocument(lines, withoutFragments);

    const QUrl page(QStringLiteral("http://h:8080/") + QString::fromUtf8(lines.at(0)), QUrl::TolerantMode);
    if (!page.isValid())
        return 0;
    const QUrl base = lines.at(1).isEmpty() ? page : page.resolved(QUrl(QString::fromUtf8(lines.at(1)), QUrl::TolerantMode));
    const QUrl beside = page.resolved(QUrl(QStringLiteral("beside.html")));
    CrawlLinks links(withFragments);
    const QList<QUrl> pages = {page, beside, page};
    for (const QUrl &document : pages) {
        const QUrl documentBase = lines.at(1).isEmpty() ? document : base;
        links.startPage(document, documentBase);
        for (qsizetype i = 2; i < lines.size(); ++i) {
            const std::string_view link(lines.at(i).constData(), std::size_t(lines.at(i).size()));
            const LinkTarget expected = normalisedTarget(withFragments.resolve(link, document, documentBase));
            FUZZ_CHECK(same(links.resolve(link), expected));
        }
    }
    return 0;
}
