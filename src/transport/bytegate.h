#pragma once

#include "transport/bytebudget.h"

#include <curl/curl.h>

#include <memory>
#include <unordered_map>
#include <vector>

// Lets the body bytes of transfers under way into the run's ByteBudget, on
// the transport thread (see CurlMulti): bytes that would take the budget
// past its limit are refused, and their transfer is paused until bytes are
// released or a transfer ends.
//
// So that some transfer can always go on, the one holding the most (the
// leader) is paused only while bodies handed over hold bytes, which their
// holders let go of once read; with none held, it goes on whatever the
// budget says. Every other transfer also leaves the leader room to grow to
// the largest body limit under way. The leader can then always end within
// the limit once the bodies handed over are let go of (a leader that ends
// leaves at least that room to the next, which held no more than it), so
// the limit is never passed while the budget is at least the largest body
// limit. A transfer is never paused for longer than its own time limit,
// which goes on counting while it waits: one kept waiting by bodies nobody
// lets go of ends there with what it has.
//
// Over HTTP/2, libcurl (7.88) goes on taking a paused stream's data for as
// far as the stream's window lets the server send (32 MiB), and keeps it
// itself until the stream goes on: there the budget bounds the bodies the
// run keeps, not libcurl's buffers.
class ByteGate
{
public:
    explicit ByteGate(std::shared_ptr<ByteBudget> budget);

    const std::shared_ptr<ByteBudget> &budget() const { return m_budget; }

    // Whether `bytes` more of the body of easy's transfer (which keeps at
    // most `bodyLimit`) may be kept now; they are counted when so. When not,
    // the transfer is to pause (its write callback returns
    // CURL_WRITEFUNC_PAUSE), and resumable() gives it back when the same
    // bytes may come.
    bool admit(CURL *easy, qint64 bodyLimit, qint64 bytes);
    // easy's transfer ended or was stopped: its bytes are handed over to its
    // body (ByteBudget::hold()).
    void ended(CURL *easy);

    bool anyPaused() const { return m_paused > 0; }
    // Whether a paused transfer may fit now: bytes were released, or a
    // transfer ended, since the paused ones were last looked at.
    bool mayResume() const;
    // The paused transfers whose refused bytes now fit, the one holding the
    // most first, no longer counted as paused: each is to be unpaused
    // (curl_easy_pause()), and calls admit() again at once.
    std::vector<CURL *> resumable();

private:
    struct Holding
    {
        qint64 held = 0;
        qint64 bodyLimit = 0;
        qint64 refused = 0; // paused: the bytes it was refused
        bool paused = false;
    };

    bool fits(CURL *easy, qint64 bytes) const;
    void pause(Holding &holding, qint64 bytes, quint64 releasesSeen);
    // After the leader or the largest body limit went: both anew.
    void recount();

    std::shared_ptr<ByteBudget> m_budget;
    std::unordered_map<CURL *, Holding> m_holdings; // transfers that have asked for body bytes
    CURL *m_leader = nullptr;
    const Holding *m_leading = nullptr; // the leader's
    qint64 m_largestLimit = 0;
    int m_paused = 0;
    // What the paused transfers were judged against: the budget's releases
    // then, and whether a transfer has ended since.
    quint64 m_releasesSeen = 0;
    bool m_endedSince = false;
};
