#pragma once

#include <QString>

class Transport;

// --cookie-jar FILE: the cookies of FILE (if it exists) go with the run's
// requests, and every cookie of the run is written back to it at the end.

// Adds the file's cookies to the transport; false, with the user's message,
// when it exists and cannot be read.
bool readCookieJar(const QString &path, Transport &transport, QString *error);

// Replaces the file in one step with the transport's cookies; why it could
// not be written, empty when it was.
QString writeCookieJar(const QString &path, const Transport &transport);
