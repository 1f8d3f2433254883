#include "results/missingfragment.h"

#include "fragment/fragmentmatch.h"

#include <QUrl>

QString fragmentNotFound(const QString &fragment)
{
    const QByteArray written = fragment.toUtf8();
    const std::string_view name = fragmentName(std::string_view(written.constData(), std::size_t(written.size())));
    return QStringLiteral("fragment #%1 not found")
        .arg(QUrl::fromPercentEncoding(QByteArray(name.data(), qsizetype(name.size()))));
}
