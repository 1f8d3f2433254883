#pragma once

#include <cstddef>
#include <functional>

// How many threads work at once: one for each core this process may run on
// (so a run pinned to two cores uses two). The same answer for the whole
// process, worked out once.
std::size_t parallelWorkers();

// Runs work(i, worker) for every i below count on the calling thread and
// the threads of one pool kept for the process; see parallelFor().
void runParallel(std::size_t count, const std::function<void(std::size_t, std::size_t)> &work);

// Calls work(i, worker) for every i from 0 to count - 1 on all cores, each i
// once, and returns when every call has. worker (below parallelWorkers())
// names the thread within this call, for state of its own such as a cache:
// no two threads are at work as the same worker at once. work must share
// nothing else mutable but its own slot of a result.
//
// The caller waits only for the calls others have taken: on a busy machine
// a helper that has not been given a core yet takes none, and the caller
// does them all. Calls from more than one thread at once take turns; a call
// made from inside work runs there, on that thread and as its worker.
//
// When a call of work throws, no further one starts; the first exception
// caught is thrown here once every thread has let go of this call.
template<class Work>
void parallelFor(std::size_t count, const Work &work)
{
    runParallel(count, [&work](std::size_t i, std::size_t worker) { work(i, worker); });
}
