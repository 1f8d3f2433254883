#include "core/parallelfor.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Work = std::function<void(std::size_t, std::size_t)>;

struct Job
{
    const Work *work = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    int inside = 0; // helpers working on it; under the pool's lock
    std::exception_ptr failure; // the first one a helper caught; under the pool's lock
};

// The worker the current thread is while it runs work items: a helper is
// always one, a caller while its call runs. A call made from inside a work
// item runs inline, as that worker: it must not wait for the turn its own
// thread holds, nor for helpers that are waiting for it.
thread_local bool t_inWork = false;
thread_local std::size_t t_worker = 0;

// Runs the job's calls as worker until none is left or one has thrown;
// returns what was thrown.
std::exception_ptr takeCalls(Job &job, std::size_t worker)
{
    try {
        for (std::size_t i = job.next++; i < job.count; i = job.next++)
            (*job.work)(i, worker);
    } catch (...) {
        job.next = job.count; // no call starts after one has thrown
        return std::current_exception();
    }
    return {};
}

// Helpers that sleep between jobs. A helper joins the job on offer when it
// wakes; the caller withdraws the offer once every call has been taken, and
// waits only for the helpers that joined.
class Pool
{
public:
    explicit Pool(std::size_t helpers)
    {
        for (std::size_t i = 0; i < helpers; ++i)
            m_threads.emplace_back([this, i] { help(i + 1); });
    }

    ~Pool()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    bool hasHelpers() const { return !m_threads.empty(); }

    void run(std::size_t count, const Work &work)
    {
        std::exception_ptr failure;
        {
            const std::lock_guard<std::mutex> turn(m_turn);
            Job job;
            job.work = &work;
            job.count = count;
            {
                const std::lock_guard<std::mutex> lock(m_lock);
                m_job = &job;
                ++m_offer;
            }
            m_wake.notify_all();
            t_inWork = true;
            failure = takeCalls(job, 0);
            t_inWork = false;
            std::unique_lock<std::mutex> lock(m_lock);
            m_job = nullptr;
            // The job lives here: nobody may be inside it once this returns.
            m_left.wait(lock, [&] { return job.inside == 0; });
            if (!failure)
                failure = job.failure;
        }
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    void help(std::size_t worker)
    {
        t_inWork = true;
        t_worker = worker;
        std::unique_lock<std::mutex> lock(m_lock);
        std::size_t seen = 0;
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || (m_job && m_offer != seen); });
            if (m_stopping)
                return;
            seen = m_offer;
            Job &job = *m_job;
            ++job.inside;
            lock.unlock();
            std::exception_ptr failure = takeCalls(job, worker);
            lock.lock();
            if (failure && !job.failure)
                job.failure = std::move(failure);
            if (--job.inside == 0)
                m_left.notify_all();
        }
    }

    std::mutex m_turn; // one job at a time
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_left;
    Job *m_job = nullptr; // the job on offer
    std::size_t m_offer = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace

std::size_t parallelWorkers()
{
    // Qt counts the cores of the process's affinity mask, where
    // std::thread::hardware_concurrency() counts the machine's.
    static const std::size_t workers = std::size_t(std::max(1, QThread::idealThreadCount()));
    return workers;
}

void runParallel(std::size_t count, const Work &work)
{
    static Pool pool(parallelWorkers() - 1);
    if (count <= 1 || t_inWork || !pool.hasHelpers()) {
        for (std::size_t i = 0; i < count; ++i)
            work(i, t_worker);
        return;
    }
    pool.run(count, work);
}
