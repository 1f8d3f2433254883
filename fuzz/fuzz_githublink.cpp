// A link routed to GitHub's API, and the file the API gives back. The input
// is a URL, a line break, a fragment, a line break, and the file's bytes.
// Properties: every API address of a link is https://api.github.com/repos/
// with no login, port or fragment (the token goes with it), as many as its
// attempts, each a valid URL; a URL not on github.com is never routed; a
// file's places are read without fault, its lines no more than its bytes
// and one; and the fragment rule of each kind of document answers.

#include "checkers/githublink.h"
#include "fragment/fragmentmatch.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\n');
    const QUrl url(QString::fromUtf8(parts.value(0)));
    const QByteArray fragment = parts.value(1);
    const qsizetype contentsAt = std::min<qsizetype>(input.size(), parts.value(0).size() + fragment.size() + 2);
    const QByteArray contents = input.mid(contentsAt);

    const std::optional<GitHubLink> link = GitHubLink::of(url);
    if (!link)
        return 0;
    FUZZ_CHECK(GitHubLink::isGitHubPage(url));
    FUZZ_CHECK(link->attempts() >= 1 && link->attempts() <= GitHubLink::MaxAttempts);
    for (int attempt = 0; attempt < link->attempts(); ++attempt) {
        const QUrl api = link->apiUrl(attempt);
        FUZZ_CHECK(api.isValid());
        FUZZ_CHECK(api.scheme() == u"https");
        FUZZ_CHECK(api.host() == u"api.github.com");
        FUZZ_CHECK(api.userInfo().isEmpty());
        FUZZ_CHECK(api.port() == -1);
        FUZZ_CHECK(!api.hasFragment());
        FUZZ_CHECK(api.path(QUrl::FullyEncoded).startsWith(u"/repos/"));
    }

    for (const QByteArrayView type : {QByteArrayView("application/vnd.github.raw"), QByteArrayView("application/json")}) {
        const std::optional<GitHubLink::Places> places = link->placesIn(contents, type);
        if (!places)
            continue;
        FUZZ_CHECK(places->target.lineCount <= std::uint64_t(contents.size()) + 1);
        const std::string written = fragment.toStdString();
        const auto defines = [&](std::string_view name) {
            return std::find(places->names.begin(), places->names.end(), name) != places->names.end();
        };
        (void)fragmentMatches(written, places->target, defines);
    }
    return 0;
}
