#include "core/resultwarnings.h"

namespace {

constexpr ResultWarnings::Kind Kinds[] = {ResultWarnings::Kind::PermanentRedirect, ResultWarnings::Kind::Flaky};

} // namespace

QString ResultWarnings::nameOf(Kind kind)
{
    switch (kind) {
    case Kind::PermanentRedirect: return QStringLiteral("permanent redirect");
    case Kind::Flaky: return QStringLiteral("flaky");
    }
    return QString();
}

QStringList ResultWarnings::names() const
{
    QStringList all;
    for (const Kind kind : Kinds) {
        if (has(kind))
            all.append(nameOf(kind));
    }
    return all;
}
