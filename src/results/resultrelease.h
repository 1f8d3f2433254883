#pragma once

#include "core/checkresult.h"

#include <QHash>

#include <functional>
#include <vector>

// Gives out a run's results in input order, each as soon as it and all
// before it are done (or, in completion order, each as soon as it is
// done), and says when all are out. A result settled before its turn waits
// here; one marked done without its result is made only when its turn
// comes (a web URL's, which keeps little till then: a site's results wait
// by the hundred thousand behind one slow check).
class ResultRelease
{
public:
    struct Calls
    {
        std::function<CheckResult(int entry)> make;            // the entry's result, now
        std::function<void(const CheckResult &result)> publish;
        std::function<void(int entry)> letGo;                   // its result is out: what it kept may go
    };

    ResultRelease(bool completionOrder, Calls calls);

    // The run has this many entries, from 0; none done yet.
    void start(int entries);
    int count() const { return int(m_done.size()); }
    bool completionOrder() const { return m_completionOrder; }

    // The entry's result, made now: given out at once when it may be, else
    // held until its turn.
    void settled(int entry, CheckResult result);
    // The entry is done: its result is made when it is given out, which
    // is now when its turn has come.
    void done(int entry);
    // Gives out every result whose turn has come.
    void release();
    // The run stops early: every result done is given out now, in order,
    // also those held behind one that is not; the others are left out, and
    // finished() holds from then on.
    void releaseDone();

    bool isDone(int entry) const { return m_done[std::size_t(entry)]; }
    // Entries done so far, given out or not.
    int doneCount() const { return m_doneCount; }
    // Every entry's result is out.
    bool finished() const { return m_next == int(m_done.size()); }
    // The entries before this one are all out.
    int next() const { return m_next; }

private:
    void giveOut(int entry, const CheckResult &result);
    // A done entry in input order: its held result, or one made now.
    void giveOutDone(int entry);

    const bool m_completionOrder;
    Calls m_calls;
    // Marks the entry done, counted once.
    void markDone(int entry);

    std::vector<bool> m_done;
    int m_doneCount = 0;
    QHash<int, CheckResult> m_held; // settled before their turn
    int m_next = 0;
};
