#pragma once

#include "fragment/fragmentmatch.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

// A link to a repository, a file (blob) or a folder (tree) on github.com, and
// the address of GitHub's REST API that answers for it: the repository
// itself, or the contents at a ref and path. Every other page of github.com
// (issues, pull requests, the wiki, releases, GitHub's own pages) is no
// GitHubLink and is checked as a web page.
//
// A ref may hold slashes (a branch "feature/x"), and the page's path does not
// say where the ref ends and the file's path begins: the first segment after
// blob or tree is taken as the ref, and while the API answers 404 each
// further attempt gives the ref one more segment (at most MaxAttempts).
class GitHubLink
{
public:
    enum class Kind { Repository, Blob, Tree };

    // The most segments a ref is taken to have: the API is asked at most this
    // often for a link whose file is missing.
    static constexpr int MaxAttempts = 4;

    // The link's route to the API; none where the URL is no page of a
    // repository, a file or a folder on github.com.
    static std::optional<GitHubLink> of(const QUrl &url);
    // Whether a URL is on github.com itself (not the API, not a subdomain).
    static bool isGitHubPage(const QUrl &url);

    Kind kind() const { return m_kind; }
    // How many ways the link's ref and path may be told apart, at most
    // MaxAttempts; 1 for a repository.
    int attempts() const;
    // The API's address for attempt (from 0): its ref is the first
    // attempt + 1 segments after blob or tree.
    QUrl apiUrl(int attempt) const;

    // How GitHub shows the file to a link's #fragment: rendered Markdown, or
    // lines of code (any other file, and a Markdown file with ?plain=1).
    // None where its places cannot be told: a repository, a folder, another
    // markup GitHub renders.
    std::optional<FragmentTarget::Kind> shownAs() const;

    // The places of the file whose contents the API gave (its raw bytes,
    // with their Content-Type) as shownAs() says, and their names; none when
    // they cannot be told: the API answered with a folder's listing, the
    // file is binary, or a Markdown file is longer than it is read.
    struct Places
    {
        FragmentTarget target;
        std::vector<std::string> names;
    };
    std::optional<Places> placesIn(QByteArrayView contents, QByteArrayView contentType) const;

private:
    Kind m_kind = Kind::Repository;
    QString m_owner;
    QString m_repository;
    QStringList m_rest; // after blob or tree: the ref's segments, then the path's (as written, percent-encoded)
    bool m_plain = false; // ?plain=1: a Markdown file shown as its lines
};
