#pragma once

#include <QHostAddress>

// A TCP connection made with the system's own non-blocking connect, to be
// handed to a Qt socket once it stands. Qt's own attempt retries by itself
// when a server resets each connection at once; this one fails once.
namespace RawConnection {

// Starts a connection to address:port. Returns the descriptor, with *error 0
// (connected) or EINPROGRESS (under way); or -1 with *error the system's
// error.
int start(const QHostAddress &address, quint16 port, int *error);

// Whether a started connection has settled (made or failed) by now, without
// waiting.
bool isSettled(int fd);

// How a started connection stands: 0 connected, EINPROGRESS or EALREADY not
// settled yet, any other value the system's error.
int pendingError(int fd);

} // namespace RawConnection
