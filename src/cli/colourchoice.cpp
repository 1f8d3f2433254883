#include "cli/colourchoice.h"

namespace {

struct Named
{
    const char *name;
    ColourChoice choice;
};

constexpr Named Choices[] = {
    {"auto", ColourChoice::Auto},
    {"always", ColourChoice::Always},
    {"never", ColourChoice::Never},
};

} // namespace

QStringList colourNames()
{
    QStringList names;
    for (const Named &each : Choices)
        names.append(QLatin1StringView(each.name));
    return names;
}

QString readColour(const GivenValue &given, ColourChoice &into)
{
    for (const Named &each : Choices) {
        if (given.text == QLatin1StringView(each.name)) {
            into = each.choice;
            return QString();
        }
    }
    return given.refuse(listOfWords(colourNames(), QLatin1StringView("or")));
}

bool colourWanted(ColourChoice choice, bool terminal, const QByteArray &noColor)
{
    switch (choice) {
    case ColourChoice::Always: return true;
    case ColourChoice::Never: return false;
    case ColourChoice::Auto: break;
    }
    return terminal && noColor.isEmpty();
}
