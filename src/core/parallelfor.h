#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <thread>

// How many threads parallelFor() runs: one per core.
inline std::size_t parallelWorkers()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs work(i, worker) for every i below count on the calling thread and
// the threads of one pool kept for the process. The caller waits only for
// the calls others have taken: on a busy machine a helper that has not been
// given a core yet takes none, and the caller does them all.
void runParallel(std::size_t count, const std::function<void(std::size_t, std::size_t)> &work);

// Calls work(i, worker) for every i from 0 to count - 1 on all cores, each i
// once, and returns when every call has. worker (below parallelWorkers())
// names the thread, for state of its own such as a cache; work must share
// nothing else mutable but its own slot of a result. Calls from more than
// one thread at once take turns.
template<class Work>
void parallelFor(std::size_t count, const Work &work)
{
    if (count <= 1 || parallelWorkers() <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i, std::size_t(0));
        return;
    }
    runParallel(count, [&work](std::size_t i, std::size_t worker) { work(i, worker); });
}
