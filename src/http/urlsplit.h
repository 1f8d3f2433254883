#pragma once

#include "httptarget.h"

#include <QByteArray>
#include <QByteArrayView>

// The outcome of splitting one URL. On failure the target is the previous
// one, unchanged.
struct UrlSplit
{
    enum class Error {
        None,
        EmptyUrl, // the URL is empty
        BadPort,  // the port after ':' in the host is no whole number
    };

    Error error = Error::None;
    QByteArray badPort; // the text that was taken for the port (BadPort)
    HttpTarget target;  // host, port and TLS for this request and the next
    QByteArray path;    // never empty: starts with '/' unless the URL is odd
};

// Splits a URL into host, port and path, taking what the URL lacks from the
// previous request's target. The URL is taken unchanged: no escaping, no
// decoding; a query and a fragment stay part of the path, which is kept whole.
//  - path: from the third '/' if the URL holds "//", else from the first '/',
//    else nothing; an empty path becomes "/";
//  - port: the text before the first ':' (any case) names the scheme:
//    "gopher" 70, "ftp" 21, "https" 443 with TLS, anything else 80; no ':' at
//    all keeps the previous port and TLS;
//  - host: between the second and third '/' when the URL holds "//"; nothing
//    when it begins with '/'; else the text before the first '/'. A ':' in it
//    ends the host and starts a decimal port (up to a further ':'), which wins
//    over the scheme's. An empty host keeps the previous one.
UrlSplit splitUrl(QByteArrayView url, const HttpTarget &previous);

// The URL to follow for a redirect's Location value: a value without any '/'
// names a page on the current host (same scheme), anything else is a URL of
// its own, split by the usual rules (so "/x" keeps host and port).
QByteArray redirectUrl(QByteArrayView location, const HttpTarget &current);
