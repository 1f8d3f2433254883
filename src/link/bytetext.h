#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The program keeps text as 8-bit bytes, exactly as read. What the user sees
// is that text decoded as UTF-8 where the bytes are valid UTF-8, byte by byte
// (Latin-1) where they are not; what the user types is stored as UTF-8.
QString bytesForDisplay(QByteArrayView bytes);
QByteArray bytesFromTyped(const QString &text);

// The text a header view shows for a header file's bytes: every line break
// (CR LF, CR, LF) starts a new line; the break after the last line adds none.
QString headerViewText(const QByteArray &fileBytes);
