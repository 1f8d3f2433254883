#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_UNDER_ASAN 1
#endif
#endif

// Limits shared by the tests that face hostile servers. The sanitizer build
// follows the same paths many times slower and does not measure memory:
// there every amount is a sixteenth.
#ifdef KORVEL_UNDER_ASAN
inline constexpr qint64 HostileScale = 16;
#else
inline constexpr qint64 HostileScale = 1;
#endif
inline constexpr qint64 MillionLines = 1000000 / HostileScale;
// What a request may hold at once (read buffers, one over-long line's
// start, the server's queue): far below the answers streamed.
inline constexpr qint64 MaxMemoryGrowth = qint64(12) << 20;
// The longest the event loop may stand still while a request waits;
// generous, for a loaded machine and the sanitizer build.
inline constexpr qint64 MaxStandstillMs = 2000;
// The user aborts an endless answer after this at the latest.
inline constexpr qint64 GiveUpMs = 20000;

// The process's resident memory, in bytes (0 where it cannot be read).
qint64 residentBytes();

// What a user would notice while a request waits: the longest the event loop
// stood still (the largest gap between ticks of a 5 ms timer) and how far the
// resident memory rose above where it stood at the start. Both count only
// while `waiting` holds (always, by default).
class WaitWatch
{
public:
    explicit WaitWatch(std::function<bool()> waiting = {});

    void stop();

    qint64 memoryGrowth() const { return m_peak - m_before; }
    qint64 longestStandstillMs() const { return m_longest; }
    int ticksWhileWaiting() const { return m_waitingTicks; }

private:
    void tick();

    std::function<bool()> m_waiting;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    bool m_wasWaiting = false;
    int m_waitingTicks = 0;
    qint64 m_before;
    qint64 m_peak;
};
