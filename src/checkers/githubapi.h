#pragma once

#include <QByteArray>
#include <QString>

class HostPolicy;

// GitHub's REST API as a run with a GitHub token asks it for GitHub links
// (GitHubLink): the requests to its host carry the token, and nothing else
// gets it.
class GitHubApi
{
public:
    // The host the API answers at.
    static QString host() { return QStringLiteral("api.github.com"); }

    // The API's host gets the settings it has now, its requests also
    // carrying the token, the media type of a file's raw bytes, the API's
    // version and a User-Agent (GitHub refuses a request without one). The
    // token replaces the run's logins and Authorization headers there; no
    // other host gets it, and no redirect carries it to one (a secret header
    // goes only to the host a check started at).
    static void authorise(HostPolicy &policy, const QByteArray &token);

    // The detail of a page of github.com answered 404 in a run without a
    // token: GitHub answers so for a private repository too.
    static QString tokenHint() { return QStringLiteral("private? set GITHUB_TOKEN"); }
    // The detail of a link the API answered 401: the token was refused.
    static QString refusedHint() { return QStringLiteral("the GitHub token was refused"); }
};
