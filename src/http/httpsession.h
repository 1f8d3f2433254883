#pragma once

#include "httptarget.h"

#include <QByteArray>

#include <optional>

// What one request leaves to the next: the target (host, port, TLS) and the
// one kept cookie with the host that set it.
struct HttpSession
{
    HttpTarget target;
    std::optional<QByteArray> cookie;
    QByteArray cookieHost;

    // The Cookie value to send to host, if one is kept for it.
    std::optional<QByteArray> cookieFor(QByteArrayView host) const
    {
        if (cookie && QByteArrayView(cookieHost).compare(host, Qt::CaseInsensitive) == 0)
            return cookie;
        return std::nullopt;
    }
};
