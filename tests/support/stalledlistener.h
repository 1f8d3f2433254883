#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QtGlobal>

// A port on a loopback address (127.0.0.1 unless told) at which a connection
// attempt hangs: the port listens with a backlog of one that is already taken
// and never accepts, so the system drops further attempts unanswered and the
// client keeps retrying. Tests use it for the connecting stage (aborts, time
// limits, falling back to another address of the same name). Port 0 takes
// any free port; a given one fails (isValid() false) when it is in use.
class StalledListener
{
public:
    explicit StalledListener(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    ~StalledListener();
    StalledListener(const StalledListener &) = delete;
    StalledListener &operator=(const StalledListener &) = delete;

    bool isValid() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://<address>:<port>" followed by path (an IPv6 address in brackets).
    QByteArray url(const QByteArray &path = "/") const;

private:
    QHostAddress m_address;
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};
