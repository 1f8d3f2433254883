#include "transport/basicauth.h"

std::optional<BasicAuthRule> parseBasicAuth(const QString &text, QString *error)
{
    BasicAuthRule rule;
    QString login = text;
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0) {
        const QString pattern = text.left(blank);
        login = text.mid(blank + 1).trimmed();
        rule.pattern.setPattern(pattern);
        if (pattern.isEmpty() || !rule.pattern.isValid()) {
            *error = QStringLiteral("'%1' is no regular expression").arg(pattern);
            return std::nullopt;
        }
        rule.pattern.optimize();
    }
    const qsizetype colon = login.indexOf(u':');
    if (colon <= 0) {
        *error = QStringLiteral("a login is USER:PASSWORD");
        return std::nullopt;
    }
    for (const QChar c : login) {
        if (c == u'\r' || c == u'\n' || c.unicode() == 0) {
            *error = QStringLiteral("a login is on one line");
            return std::nullopt;
        }
    }
    rule.user = login.left(colon).toUtf8();
    rule.password = login.mid(colon + 1).toUtf8();
    return rule;
}

const BasicAuthRule *loginFor(const QList<BasicAuthRule> &rules, const QUrl &url)
{
    if (rules.isEmpty())
        return nullptr;
    const QString text = url.toString(QUrl::RemovePassword | QUrl::FullyEncoded);
    for (const BasicAuthRule &rule : rules) {
        if (rule.pattern.pattern().isEmpty() || rule.pattern.match(text).hasMatch())
            return &rule;
    }
    return nullptr;
}
