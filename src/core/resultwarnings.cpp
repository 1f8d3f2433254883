#include "core/resultwarnings.h"

namespace {

constexpr ResultWarnings::Kind Kinds[] = {ResultWarnings::Kind::PermanentRedirect};

} // namespace

QString ResultWarnings::nameOf(Kind kind)
{
    switch (kind) {
    case Kind::PermanentRedirect: return QStringLiteral("permanent redirect");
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
