#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Reads one answer as its bytes arrive, in chunks of any size: splits the
// header into lines, each kept byte for byte with the server's own line end,
// finds where the header ends (the first line that is LF or CR LF alone) and
// hands everything after it on as body. It also picks out what the exchange
// needs from the header: the status code of the first line and the values of
// the last "LOCATION:" and "SET-COOKIE:" lines.
//
// An answer that starts with content is read the same way: its first line is
// taken for the status line (code 0) and its lines up to the first empty one
// for the header. Memory stays bounded: a line longer than MaxKeptLine is
// passed on in pieces, and only its first MaxKeptLine bytes are interpreted.
class AnswerReader
{
public:
    static constexpr qsizetype MaxKeptLine = 1 << 20;

    // What one chunk gave: header bytes to store (whole lines, or pieces of an
    // over-long line), and once the header has ended, the body bytes.
    struct Step
    {
        QByteArray header;
        bool headerEnded = false; // the header ended within this chunk
        QByteArrayView body;      // points into the chunk given to feed()
    };

    Step feed(QByteArrayView chunk);

    // The server closed before the header ended: the bytes of the last,
    // unfinished line, which are part of the header as it arrived. They are
    // not interpreted. Afterwards the header counts as ended.
    QByteArray finishHeader();

    bool headerEnded() const { return m_headerEnded; }
    bool sawStatusLine() const { return m_lines > 0; }
    int statusCode() const { return m_statusCode; }
    const std::optional<QByteArray> &location() const { return m_location; }
    const std::optional<QByteArray> &setCookie() const { return m_setCookie; }

private:
    void interpret(QByteArrayView line);

    QByteArray m_line;            // the unfinished line not yet handed on
    QByteArray m_keptStart;       // the start of an over-long line
    bool m_overlong = false;
    bool m_headerEnded = false;
    int m_lines = 0;
    int m_statusCode = 0;
    std::optional<QByteArray> m_location;
    std::optional<QByteArray> m_setCookie;
};
