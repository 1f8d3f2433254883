#pragma once

#include <QString>

// The text the error box shows for a failure's message: a full stop is added
// unless the message already ends in a full stop or in a character that sorts
// before it (a blank, '!', ')', ...). An empty message stays empty.
QString errorBoxText(const QString &message);
