#pragma once

#include "core/checkresult.h"

#include <QByteArray>
#include <QString>

// One line of --dump: the link as it would be checked (resolved, with its
// #fragment), a blank, and where it was found ("FILE:LINE:COLUMN"). The URL
// holds no blank, so the line splits at its first one.
QByteArray dumpLine(const QString &url, const LinkSource &source);
