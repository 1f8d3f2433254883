#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <optional>

// Rules for reading fields out of an answer's header, as received (lines
// ended by CR LF or LF, the status line first).

// The value of the first header field called name (compared without regard
// to case), blanks around it dropped; nullopt when there is none.
std::optional<QByteArray> headerField(QByteArrayView header, QByteArrayView name);

// The wait a Retry-After value asks for, in milliseconds: whole seconds, or
// an HTTP date (a date already past gives 0). nullopt for anything else.
std::optional<qint64> retryAfterMs(QByteArrayView value, const QDateTime &now);

// 301, 302, 303, 307 and 308: the answers whose Location is followed.
bool isFollowedRedirect(int status);
