#include "requestlines.h"

#include "scriptedserver.h"

QByteArray firstLine(const QByteArray &request)
{
    return request.left(request.indexOf("\r\n"));
}

QByteArrayList cookieLines(const QByteArray &request)
{
    QByteArrayList lines;
    for (const QByteArray &line : request.split('\n')) {
        if (line.startsWith("Cookie:"))
            lines += line.chopped(1);
    }
    return lines;
}

QByteArrayList requestLines(const ScriptedServer &server, int from)
{
    QByteArrayList lines;
    const QList<QByteArray> requests = server.requests();
    for (qsizetype i = from; i < requests.size(); ++i)
        lines.append(firstLine(requests[i]));
    return lines;
}
