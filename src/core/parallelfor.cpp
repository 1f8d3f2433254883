#include "core/parallelfor.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

struct Job
{
    const std::function<void(std::size_t, std::size_t)> *work = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    int inside = 0; // helpers working on it; under the pool's lock
};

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

    void run(std::size_t count, const std::function<void(std::size_t, std::size_t)> &work)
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
        for (std::size_t i = job.next++; i < count; i = job.next++)
            work(i, 0);
        std::unique_lock<std::mutex> lock(m_lock);
        m_job = nullptr;
        m_left.wait(lock, [&] { return job.inside == 0; });
    }

private:
    void help(std::size_t worker)
    {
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
            for (std::size_t i = job.next++; i < job.count; i = job.next++)
                (*job.work)(i, worker);
            lock.lock();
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

void runParallel(std::size_t count, const std::function<void(std::size_t, std::size_t)> &work)
{
    static Pool pool(parallelWorkers() - 1);
    pool.run(count, work);
}
