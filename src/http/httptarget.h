#pragma once

#include <QByteArray>

// Where requests go: the part of the component's state that one request
// leaves to the next. A URL that names no host or no port takes them from
// here, and a URL without a scheme keeps whether the connection speaks TLS.
struct HttpTarget
{
    QByteArray host;
    int port = 0; // 0 until the first request: the first split makes it 80
    bool tls = false;
};
