#pragma once

#include <QStringView>

// The port a URL of this scheme (in lower case, as QUrl keeps it) names when
// it names none: 80 for http, 443 for https. -1 for a scheme without one.
// The one list for every comparison of origins and for the normal form,
// where "http://h:80/" and "http://h/" are one URL.
inline int defaultPort(QStringView scheme)
{
    if (scheme == u"http" || scheme == u"ws")
        return 80;
    if (scheme == u"https" || scheme == u"wss")
        return 443;
    if (scheme == u"ftp")
        return 21;
    return -1;
}
