#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// How many threads parallelFor() runs: one per core.
inline std::size_t parallelWorkers()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// Calls work(i, worker) for every i from 0 to count - 1 on all cores, each i
// once, and returns when every call has. worker (below parallelWorkers())
// names the thread, for state of its own such as a cache; work must share
// nothing else mutable but its own slot of a result.
template<class Work>
void parallelFor(std::size_t count, const Work &work)
{
    const std::size_t threads = std::min(parallelWorkers(), count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i, std::size_t(0));
        return;
    }
    std::atomic<std::size_t> next{0};
    const auto run = [&](std::size_t worker) {
        for (std::size_t i = next++; i < count; i = next++)
            work(i, worker);
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(run, t);
    run(0);
    for (std::thread &thread : pool)
        thread.join();
}
