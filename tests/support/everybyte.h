#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Every byte value from 0 to 255 in order, leaving out those in `except`:
// what a hostile server puts where text belongs.
QByteArray everyByte(QByteArrayView except = {});
