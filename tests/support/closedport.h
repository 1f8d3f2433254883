#pragma once

#include <QHostAddress>
#include <QtGlobal>

// A port on the given address where nothing listens: one a server has just
// given back. A connection to it is refused at once.
quint16 closedPort(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));
