#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <optional>

// A login for the URLs that match a pattern (every URL without one), from
// --basic-auth "USER:PASSWORD" or "REGEX USER:PASSWORD".
struct BasicAuthRule
{
    QRegularExpression pattern; // empty: every URL
    QByteArray user;
    QByteArray password;
};

// Reads one --basic-auth value. The pattern ends at the first blank; the user
// ends at the first colon, and the password is the rest. nullopt, with the
// reason in *error (which never repeats the password), when it cannot be read.
std::optional<BasicAuthRule> parseBasicAuth(const QString &text, QString *error);

// The first rule whose pattern is found in the URL (as given, without its
// password), or nullptr.
const BasicAuthRule *loginFor(const QList<BasicAuthRule> &rules, const QUrl &url);
