#pragma once

#include <QByteArray>
#include <QByteArrayList>

class ScriptedServer;

// Pieces of the requests a ScriptedServer recorded.

// The request line: everything before the first CR LF.
QByteArray firstLine(const QByteArray &request);
// The Cookie header lines, without their line ends, in order.
QByteArrayList cookieLines(const QByteArray &request);
// The request line of every request the server received, from the n-th on.
QByteArrayList requestLines(const ScriptedServer &server, int from = 0);
