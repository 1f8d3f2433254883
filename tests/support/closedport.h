#pragma once

#include <QtGlobal>

// A port on 127.0.0.1 where nothing listens: a connection attempt there is
// refused at once. Found by listening at a free port and closing it again.
quint16 closedPort();
