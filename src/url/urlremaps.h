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
    // Adds one rule; false, with the reason, when it is not "REGEX
    // REPLACEMENT", the regex is invalid, or the replacement starts with
    // neither a scheme nor a group ("$1"): text without a scheme would be
    // taken for a host name.
    bool add(const QString &rule, QString *error);

    bool isEmpty() const { return m_rules.isEmpty(); }

    struct Rewrite
    {
        QString url;   // as rewritten; the URL itself when no rule matched
        int rule = -1; // the rule that matched, in the order added; -1 for none
    };
    // The URL rewritten by the first rule that matches, or as it is.
    Rewrite apply(const QString &url) const;
    // A rule's regex, to name the rule in messages.
    QString patternOf(int rule) const { return m_rules.at(rule).pattern.pattern(); }

private:
    struct Rule
    {
        QRegularExpression pattern;
        QString replacement; // in QString::replace's form: "\1" for a group
    };
    QList<Rule> m_rules;
};
