#pragma once

#include <QByteArray>
#include <QStringView>

// How the text report and the run's summary are written for people: in
// ANSI colours on a terminal, or plain; and text from outside (file names,
// links as written, pages' addresses) so that none of it moves the cursor,
// changes the terminal's colours or starts a line of its own.
class TextStyle
{
public:
    enum class Paint {
        Plain,
        Strong, // a page's or file's name
        Place,  // LINE:COLUMN
        Broken, // why a link is broken, a count of broken ones
        Ok,
        Skipped,
        Faint,  // what only adds to a line: where a link led, "and 3 more"
        Error,  // "error:"
    };

    explicit TextStyle(bool colour = false)
        : m_colour(colour)
    {
    }

    bool colour() const { return m_colour; }

    // Appends text as UTF-8 in its paint, its control characters escaped as
    // messages show them (escapedForMessage()).
    void append(QByteArray &out, QStringView text, Paint paint = Paint::Plain) const;
    // Appends ASCII text of the program's own, such as a number, in its paint.
    void appendOwn(QByteArray &out, const QByteArray &text, Paint paint) const;

private:
    void begin(QByteArray &out, Paint paint) const;
    void end(QByteArray &out, Paint paint) const;

    bool m_colour = false;
};
