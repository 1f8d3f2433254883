#include "url/urlfilter.h"

namespace {

bool compile(const QStringList &patterns, const QString &option, QList<QRegularExpression> *out,
             QString *error)
{
    for (const QString &pattern : patterns) {
        QRegularExpression expression(pattern);
        if (!expression.isValid()) {
            if (error)
                *error = QStringLiteral("%1 %2: %3 at offset %4")
                             .arg(option, pattern, expression.errorString())
                             .arg(expression.patternErrorOffset());
            return false;
        }
        expression.optimize();
        out->append(expression);
    }
    return true;
}

} // namespace

std::optional<UrlFilter> UrlFilter::fromPatterns(const QStringList &includes,
                                                 const QStringList &excludes, QString *error)
{
    UrlFilter filter;
    if (!compile(includes, QStringLiteral("--include"), &filter.m_includes, error)
        || !compile(excludes, QStringLiteral("--exclude"), &filter.m_excludes, error))
        return std::nullopt;
    return filter;
}

bool UrlFilter::anyMatches(const QList<QRegularExpression> &patterns, const QString &url)
{
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(url).hasMatch())
            return true;
    }
    return false;
}

bool UrlFilter::skips(const QString &normalisedUrl) const
{
    return anyMatches(m_excludes, normalisedUrl) && !anyMatches(m_includes, normalisedUrl);
}

QString UrlFilter::skipReason(const QString &normalisedUrl) const
{
    return skips(normalisedUrl) ? QStringLiteral("excluded by --exclude") : QString();
}
