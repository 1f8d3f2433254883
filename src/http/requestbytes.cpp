#include "requestbytes.h"

QByteArray wirePath(QByteArrayView path)
{
    QByteArray wire;
    wire.reserve(path.size());
    for (const char c : path) {
        switch (c) {
        case '\r': wire += "%0D"; break;
        case '\n': wire += "%0A"; break;
        case '\0': wire += "%00"; break;
        default: wire += c;
        }
    }
    return wire;
}

QByteArray requestBytes(QByteArrayView method, QByteArrayView path, QByteArrayView host,
                        const std::optional<QByteArray> &cookie, QByteArrayView extraLines)
{
    QByteArray request;
    request.reserve(path.size() + 320);
    request += method;
    request += ' ';
    request += wirePath(path);
    request += " HTTP/1.0\r\n";
    if (!host.isEmpty()) {
        request += "Host: ";
        request += host;
        request += "\r\n";
    }
    request += "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
               "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n";
    if (cookie) {
        request += "Cookie: ";
        request += *cookie;
        request += "\r\n";
    }
    // Part of the fixed request: sent with every method, although no
    // content ever follows.
    request += "Content-type: application/x-www-form-urlencoded\r\n";
    request += extraLines;
    request += "\r\n";
    return request;
}
