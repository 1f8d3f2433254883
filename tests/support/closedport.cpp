#include "closedport.h"

#include <QTcpServer>

quint16 closedPort(const QHostAddress &address)
{
    QTcpServer gone;
    if (!gone.listen(address))
        return 0;
    return gone.serverPort();
}
