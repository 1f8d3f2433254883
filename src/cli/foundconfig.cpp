#include "cli/foundconfig.h"

#include "cli/environmentreferences.h"
#include "cli/hostkeys.h"
#include "cli/pathescape.h"
#include "core/linktarget.h"
#include "core/messagetext.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Why a key may not be set at all; empty for the others.
QString whyNever(ConfigKey::Found found)
{
    switch (found) {
    case ConfigKey::Found::Destination:
        return QStringLiteral("decides where requests go");
    case ConfigKey::Found::Trust:
        return QStringLiteral("decides which servers are trusted");
    case ConfigKey::Found::Logins:
        return QStringLiteral("decides which logins are sent");
    case ConfigKey::Found::Free:
    case ConfigKey::Found::Inputs:
    case ConfigKey::Found::Path:
    case ConfigKey::Found::Headers:
        break;
    }
    return QString();
}

// Why a path may not be named; empty when it stays inside the folder.
QString whyOutside(const QString &folder, const QString &path)
{
    switch (pathEscape(folder, path)) {
    case PathEscape::None:
        break;
    case PathEscape::Absolute:
        return QStringLiteral("%1 is an absolute path").arg(quotedForMessage(path));
    case PathEscape::Parent:
        return QStringLiteral("%1 leads out of the current folder").arg(quotedForMessage(path));
    case PathEscape::SymbolicLink:
        return QStringLiteral("%1 leads out of the current folder through a symbolic link").arg(quotedForMessage(path));
    }
    return QString();
}

bool isHostHeader(const QString &header)
{
    // A value that is not "Name: value" is refused where the options are read.
    return QStringView(header).first(qMax(header.indexOf(u':'), 0)).compare(u"host", Qt::CaseInsensitive) == 0;
}

} // namespace

QString foundConfigRefusal(const QList<ConfigSetting> &settings, const QList<ConfigKey> &keys, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // One pass: nothing put in is read again for %N markers.
    const auto refusal = [&](int line, const QString &what, const QString &rule) {
        return QStringLiteral("%1:%2: %3; a file found in the current folder %4. To use it, name the file: --config %1")
            .arg(path, QString::number(line), what, rule);
    };

    for (const ConfigSetting &setting : settings) {
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const ConfigKey &k) { return k.name == setting.key; });
        if (key == keys.end())
            continue; // an unknown key is the reading's error
        const QString named = setting.host.isEmpty()
                                  ? QStringLiteral("key '%1'").arg(setting.key)
                                  : QStringLiteral("host %1: key '%2'").arg(quotedForMessage(setting.host), setting.key);
        if (const QString why = whyNever(key->found); !why.isEmpty())
            return refusal(setting.line, named + u' ' + why, QStringLiteral("may not set it"));

        for (qsizetype i = 0; i < setting.values.size(); ++i) {
            const QString &value = setting.values.at(i);
            const int line = setting.valueLines.value(i, setting.line);
            const QString item = named + QStringLiteral(": item %1").arg(i + 1);
            // Whoever wrote the file would choose which host gets the
            // value of a variable, such as CI's token.
            if (!setting.host.isEmpty() && readsEnvironment(setting.key)) {
                if (const QString variable = firstReferenceIn(value); !variable.isEmpty())
                    return refusal(line, item + QStringLiteral(" reads the environment variable %1").arg(variable),
                                   QStringLiteral("may not send the environment's values"));
            }
            switch (key->found) {
            case ConfigKey::Found::Inputs:
                // A URL is never repeated: it may hold a login.
                if (!urlSchemeOf(value).isEmpty())
                    return refusal(line, item + QStringLiteral(" is a URL"),
                                   QStringLiteral("may name only files inside it"));
                [[fallthrough]];
            case ConfigKey::Found::Path:
                if (const QString why = whyOutside(folder, value); !why.isEmpty())
                    return refusal(line, named + QStringLiteral(": ") + why, QStringLiteral("may name only files inside it"));
                break;
            case ConfigKey::Found::Headers:
                if (isHostHeader(value))
                    return refusal(line, item + QStringLiteral(" is a Host header, which decides whose cookies a request carries"),
                                   QStringLiteral("may not set it"));
                break;
            case ConfigKey::Found::Free:
            case ConfigKey::Found::Destination:
            case ConfigKey::Found::Trust:
            case ConfigKey::Found::Logins:
                break;
            }
        }
    }
    return QString();
}
