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
    for (qsizetype i = 0; i < filter.m_excludes.size(); ++i)
        filter.m_reasons.append(QStringLiteral("excluded by --exclude"));
    return filter;
}

void UrlFilter::addExclude(const QString &pattern, const QString &reason)
{
    QRegularExpression expression(pattern);
    Q_ASSERT(expression.isValid());
    expression.optimize();
    m_excludes.append(expression);
    m_reasons.append(reason);
}

bool UrlFilter::anyMatches(const QList<QRegularExpression> &patterns, const QString &url)
{
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(url).hasMatch())
            return true;
    }
    return false;
}

qsizetype UrlFilter::excludedBy(const QString &url) const
{
    for (qsizetype i = 0; i < m_excludes.size(); ++i) {
        if (m_excludes.at(i).match(url).hasMatch())
            return anyMatches(m_includes, url) ? -1 : i;
    }
    return -1;
}

bool UrlFilter::skips(const QString &normalisedUrl) const
{
    return excludedBy(normalisedUrl) >= 0;
}

QString UrlFilter::skipReason(const QString &normalisedUrl) const
{
    const qsizetype by = excludedBy(normalisedUrl);
    return by >= 0 ? m_reasons.at(by) : QString();
}
