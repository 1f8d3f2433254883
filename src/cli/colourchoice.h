#pragma once

#include "cli/valuereaders.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// --color: when the text report and the summary are in colour.
enum class ColourChoice { Auto, Always, Never };

// The names --color takes, in the order --help lists them, and their reader.
QStringList colourNames();
QString readColour(const GivenValue &given, ColourChoice &into);

// Whether a stream gets ANSI colours: always or never as chosen; on auto,
// only a terminal, and none while NO_COLOR is set to anything but empty
// (https://no-color.org: an explicit choice goes before it).
bool colourWanted(ColourChoice choice, bool terminal, const QByteArray &noColor);
