#include "stalledlistener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

StalledListener::StalledListener(const QHostAddress &address, quint16 port) : m_address(address)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    if (v6) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof *in6;
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *in4;
    }
    auto *socketAddress = reinterpret_cast<sockaddr *>(&storage);
    const int family = v6 ? AF_INET6 : AF_INET;

    m_listener = ::socket(family, SOCK_STREAM, 0);
    if (m_listener < 0 || ::bind(m_listener, socketAddress, length) != 0 || ::listen(m_listener, 0) != 0
        || ::getsockname(m_listener, socketAddress, &length) != 0)
        return;
    // A backlog of 0 still queues one connection; this one fills it.
    m_filler = ::socket(family, SOCK_STREAM, 0);
    if (m_filler < 0 || ::connect(m_filler, socketAddress, length) != 0)
        return;
    m_port = ntohs(v6 ? reinterpret_cast<sockaddr_in6 *>(&storage)->sin6_port
                      : reinterpret_cast<sockaddr_in *>(&storage)->sin_port);
}

StalledListener::~StalledListener()
{
    if (m_filler >= 0)
        ::close(m_filler);
    if (m_listener >= 0)
        ::close(m_listener);
}

QByteArray StalledListener::url(const QByteArray &path) const
{
    const QByteArray host = m_address.toString().toLatin1();
    const bool v6 = m_address.protocol() == QAbstractSocket::IPv6Protocol;
    return "http://" + (v6 ? '[' + host + ']' : host) + ':' + QByteArray::number(m_port) + path;
}
