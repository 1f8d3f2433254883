#include "url/urlremaps.h"

#include "core/linktarget.h"

namespace {

// "$1", "${12}" and "$$" as QString::replace reads them ("\1", "\12", "$");
// a backslash is kept as one.
QString replacementOf(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'$' && i + 1 < text.size() && text.at(i + 1) == u'$') {
            out += u'$';
            ++i;
        } else if (c == u'$' && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            out += u'\\';
        } else if (c == u'$' && i + 2 < text.size() && text.at(i + 1) == u'{') {
            const qsizetype close = text.indexOf(u'}', i + 2);
            bool number = false;
            if (close > i + 2)
                text.mid(i + 2, close - i - 2).toInt(&number);
            if (!number) {
                out += c;
                continue;
            }
            out += u'\\' + text.mid(i + 2, close - i - 2);
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool UrlRemaps::add(const QString &rule, QString *error)
{
    const QString text = rule.trimmed();
    const qsizetype blank = text.indexOf(QRegularExpression(QStringLiteral("\\s")));
    if (blank < 0) {
        *error = QStringLiteral("a regex and its replacement, separated by a blank");
        return false;
    }
    Rule parsed;
    parsed.pattern.setPattern(text.left(blank));
    if (!parsed.pattern.isValid()) {
        *error = QStringLiteral("the regex is invalid: %1").arg(parsed.pattern.errorString());
        return false;
    }
    const QString replacement = text.mid(blank + 1).trimmed();
    static const QRegularExpression group(QStringLiteral("^\\$(?:[0-9]|\\{[0-9]+\\})"));
    if (urlSchemeOf(replacement).isEmpty() && !group.match(replacement).hasMatch()) {
        *error = QStringLiteral("the replacement starts with neither a scheme (https:, file:) nor a group ($1): "
                                "without a scheme a URL's start would be taken for a host name");
        return false;
    }
    parsed.pattern.optimize();
    parsed.replacement = replacementOf(replacement);
    m_rules.append(parsed);
    return true;
}

UrlRemaps::Rewrite UrlRemaps::apply(const QString &url) const
{
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        const Rule &rule = m_rules.at(i);
        if (rule.pattern.match(url).hasMatch())
            return {QString(url).replace(rule.pattern, rule.replacement), int(i)};
    }
    return {url, -1};
}
