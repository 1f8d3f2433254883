#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// The --remap rules: each "REGEX REPLACEMENT" rewrites the URLs it matches
// before they are checked, so that a built site's links to its own address
// can point at its local files. The first rule that matches a URL rewrites
// every match in it; "$1" or "${1}" in the replacement stands for a group.
class UrlRemaps
{
public:
    // Adds one rule; false, with the reason, when it is not "REGEX REPLACEMENT"
    // or the regex is invalid.
    bool add(const QString &rule, QString *error);

    bool isEmpty() const { return m_rules.isEmpty(); }

    // The URL rewritten by the first rule that matches, or as it is.
    QString apply(const QString &url) const;

private:
    struct Rule
    {
        QRegularExpression pattern;
        QString replacement; // in QString::replace's form: "\1" for a group
    };
    QList<Rule> m_rules;
};
