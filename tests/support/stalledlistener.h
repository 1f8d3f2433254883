#pragma once

#include <QByteArray>
#include <QtGlobal>

// A port on 127.0.0.1 at which a connection attempt hangs: the port listens
// with a backlog of one that is already taken and never accepts, so the
// system drops further attempts unanswered and the client keeps retrying.
// Tests use it for the connecting stage (aborts, time limits).
class StalledListener
{
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener &) = delete;
    StalledListener &operator=(const StalledListener &) = delete;

    bool isValid() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    QByteArray url(const QByteArray &path = "/") const;

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};
