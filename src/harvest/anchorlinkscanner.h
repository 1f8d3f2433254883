#pragma once

#include <QtGlobal>

class CompactByteList;

// The anchor scan over a page that arrives in pieces: each link is appended to
// the list the moment it is complete, so neither the page nor a list of
// separately allocated links has to be held. The rules are ScanAnchorLinks's.
//
// With Breaks::AsPageText the pieces are a file's raw bytes and each link's
// line breaks (CR LF, lone CR, lone LF) become CR LF, as in the page text: the
// pattern and the quotes hold no break, so this gives exactly the links of
// the page text without making it.
class AnchorLinkScanner
{
public:
    enum class Breaks { AsTheyStand, AsPageText };

    AnchorLinkScanner(CompactByteList &links, Breaks breaks);

    // Scans data[0, size) and returns how many bytes it used. The rest, at most
    // six bytes that may begin the anchor pattern, must be offered again at the
    // start of the next piece. With `final` the page ends at `size`: all is
    // used, and a link still open is dropped.
    qsizetype scan(const char *data, qsizetype size, bool final);

private:
    enum class State { Seeking, AwaitingQuote, Collecting };

    void finishLink();

    CompactByteList &m_links;
    Breaks m_breaks;
    State m_state = State::Seeking;
};
