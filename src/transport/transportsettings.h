#pragma once

#include "transport/bytebudget.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// How every request of a run is made, whatever its host, beyond its method
// and URL; what may differ from host to host is in RequestOptions.
struct TransportSettings
{
    bool netrc = false;          // logins from ~/.netrc for the hosts it names
    // A proxy for every request ("http://host:port"); empty: the environment's
    // http_proxy, https_proxy, all_proxy and no_proxy, as curl reads them.
    QByteArray proxy;
    QByteArray noProxy;          // hosts never proxied; empty: the environment's
    QStringList caFiles;         // PEM authorities trusted beside the system's
    bool keepAlive = true;       // false: a new connection for every request
    // The most bytes of answer bodies held at once (see ByteBudget); at
    // least the largest body a request keeps.
    qint64 bodyBudget = ByteBudget::DefaultLimit;
};
