#include "checkers/githubapi.h"

#include "schedule/hostpolicy.h"

#include <QByteArrayList>

namespace {

// The header lines the API's requests carry of their own, in place of any
// the user gave for every host.
bool isApiHeader(const QByteArray &header)
{
    const QByteArray name = header.left(header.indexOf(':')).trimmed().toLower();
    return name == "authorization" || name == "accept" || name == "x-github-api-version";
}

} // namespace

void GitHubApi::authorise(HostPolicy &policy, const QByteArray &token)
{
    HostSettings api = policy.settingsFor(host());
    const RequestOptions &given = api.request;
    QByteArrayList headers;
    for (const QByteArray &header : given.headers()) {
        if (!isApiHeader(header))
            headers.append(header);
    }
    // A file's contents come as its bytes (a folder's as its listing in
    // JSON), whatever its size up to the API's 100 MB.
    headers.append("Accept: application/vnd.github.raw+json");
    headers.append("X-GitHub-Api-Version: 2022-11-28");
    headers.append("Authorization: Bearer " + token);
    const QByteArray userAgent = given.userAgent().isEmpty() ? QByteArray("korvel-check") : given.userAgent();
    api.request = RequestOptions(userAgent, headers, {});
    const bool set = policy.setHost(host(), std::move(api));
    Q_ASSERT(set); // a host name
    Q_UNUSED(set);
}
