#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The text shown for a response code: an exact, case-sensitive table match,
// else the code itself unchanged.
QByteArray responseText(QByteArrayView code);
