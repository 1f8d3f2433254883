#pragma once

#include <QByteArray>
#include <QString>

class LineBuffer;

// Standard input as a list of URLs ("-"), read once however often it is
// named, and bounded as a URL file is: one byte more than the lines may hold
// is read, so that the lines refuse it as they refuse a file too large.
class StandardInput
{
public:
    // Loads standard input into lines; false, with the user's message, when
    // it cannot be read or is longer than the lines may hold.
    bool read(LineBuffer &lines, QString *error);
    // What was read.
    const QByteArray &bytes() const { return m_bytes; }

private:
    bool m_read = false;
    QByteArray m_bytes;
};
