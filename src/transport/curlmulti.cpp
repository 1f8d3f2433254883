#include "transport/curlmulti.h"

#include <QMetaObject>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The longest the transport thread waits without a word from libcurl or the
// owner; it is woken sooner for either.
constexpr int IdleWaitMs = 60000;

} // namespace

CurlMulti::CurlMulti(std::shared_ptr<ByteBudget> budget, QObject *parent)
    : QObject(parent)
    , m_gate(budget ? std::move(budget) : std::make_shared<ByteBudget>())
{
    initialiseCurlOnce();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_gate.budget()->setWaker([this] { wake(); });
    m_thread = std::thread([this] { run(); });
}

CurlMulti::~CurlMulti()
{
    stop();
    curl_multi_cleanup(m_multi);
    close(m_wakeFd);
}

void CurlMulti::stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_lock);
        m_stop = true;
    }
    // Bodies may outlive us, and their releases call no one.
    m_gate.budget()->setWaker({});
    wake();
    m_thread.join();
    // What still runs is removed here, on the only thread left; it never
    // reports, and its body is its request's to let go of.
    for (const auto &[easy, done] : m_transfers) {
        curl_multi_remove_handle(m_multi, easy);
        m_gate.ended(easy);
    }
    m_transfers.clear();
}

void CurlMulti::wake()
{
    const std::uint64_t one = 1;
    // Fails only when the counter is full, and then the thread wakes anyway.
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

void CurlMulti::add(CURL *easy, Done done)
{
    Q_ASSERT(m_thread.joinable()); // not after stop()
    m_transfers[easy] = std::move(done);
    bool wakeUp = false;
    {
        const std::lock_guard lock(m_lock);
        m_toAdd.push_back(easy);
        // Many handles added in a row cost one wake-up.
        wakeUp = !m_woken;
        m_woken = true;
    }
    if (wakeUp)
        wake();
}

void CurlMulti::remove(CURL *easy)
{
    if (m_transfers.erase(easy) == 0)
        return;
    // Ended and being handed to the owner right now, in a batch that has
    // not come to it: the same handle may carry the next transfer, whose end
    // this is not.
    for (Ended &each : m_delivering) {
        if (each.easy == easy)
            each.easy = nullptr;
    }
    const auto isThis = [easy](const Ended &each) { return each.easy == easy; };
    std::unique_lock lock(m_lock);
    // Not handed over yet: it never starts.
    if (const auto queued = std::find(m_toAdd.begin(), m_toAdd.end(), easy); queued != m_toAdd.end()) {
        m_toAdd.erase(queued);
        return;
    }
    // Ended and waiting for the owner.
    if (const auto ended = std::remove_if(m_ended.begin(), m_ended.end(), isThis); ended != m_ended.end()) {
        m_ended.erase(ended, m_ended.end());
        return;
    }
    m_toRemove.push_back(easy);
    const quint64 asked = ++m_removalsAsked;
    const bool wakeUp = !m_woken;
    m_woken = true;
    if (wakeUp)
        wake();
    m_removed.wait(lock, [&] { return m_removalsDone >= asked; });
    // It may have ended on the way: that end is not delivered either.
    m_ended.erase(std::remove_if(m_ended.begin(), m_ended.end(), isThis), m_ended.end());
}

int CurlMulti::socketCallback(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    auto *multi = static_cast<CurlMulti *>(self);
    if (what == CURL_POLL_REMOVE)
        multi->m_sockets.erase(socket);
    else
        multi->m_sockets[socket] = what;
    return 0;
}

void CurlMulti::run()
{
    std::vector<pollfd> watched;
    while (takeRequests()) {
        if (m_gate.mayResume()) {
            resumePaused();
            collectEnded(); // those that ended as they went on, before any wait
        }
        // Told of releases only while a transfer waits for one; one that came
        // since the paused transfers were looked at is seen at once.
        m_gate.budget()->wakeOnRelease(m_gate.anyPaused());
        const int waitFor = m_gate.mayResume() ? 0 : waitMs();
        watched.clear();
        watched.push_back({m_wakeFd, POLLIN, 0});
        for (const auto &[socket, what] : m_sockets) {
            const short events = short((what & CURL_POLL_IN ? POLLIN : 0) | (what & CURL_POLL_OUT ? POLLOUT : 0));
            watched.push_back({socket, events, 0});
        }
        if (poll(watched.data(), nfds_t(watched.size()), waitFor) < 0)
            watched.resize(1); // interrupted: nothing is known to be ready
        if (watched.front().revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
        }
        // libcurl may drop or add sockets while it acts on one: the events
        // are those poll() saw, and one for a socket it has let go of is
        // ignored.
        for (std::size_t i = 1; i < watched.size(); ++i) {
            const short revents = watched[i].revents;
            if (revents == 0)
                continue;
            int events = 0;
            if (revents & (POLLIN | POLLHUP))
                events |= CURL_CSELECT_IN;
            if (revents & POLLOUT)
                events |= CURL_CSELECT_OUT;
            if (revents & (POLLERR | POLLNVAL))
                events |= CURL_CSELECT_ERR;
            act(watched[i].fd, events);
        }
        if (waitMs() == 0)
            act(CURL_SOCKET_TIMEOUT, 0);
        collectEnded();
    }
}

void CurlMulti::resumePaused()
{
    for (CURL *easy : m_gate.resumable()) {
        // The refused bytes come again from within, and may be refused again.
        const CURLcode result = curl_easy_pause(easy, CURLPAUSE_CONT);
        if (result != CURLE_OK) {
            // The write callback ended it (a body at its limit): it ends
            // here, as it would have had it not waited.
            curl_multi_remove_handle(m_multi, easy);
            m_gate.ended(easy);
            m_failed.push_back({easy, result});
        }
    }
}

int CurlMulti::waitMs() const
{
    // Asked each time rather than kept from libcurl's timer callback, which
    // does not tell of every change (not of a timer that is gone, in some
    // orders of events): a wait kept from it runs out again and again, with
    // nothing to do.
    long timeoutMs = -1;
    curl_multi_timeout(m_multi, &timeoutMs);
    // Without a way to be woken (no file descriptor was left for it), the
    // thread looks for the owner's requests every few milliseconds.
    const int longest = m_wakeFd < 0 ? 5 : IdleWaitMs;
    return timeoutMs < 0 ? longest : int(std::min<long>(timeoutMs, longest));
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
}

bool CurlMulti::takeRequests()
{
    std::vector<CURL *> adding;
    std::vector<CURL *> removing;
    quint64 removals = 0;
    bool stop = false;
    {
        const std::lock_guard lock(m_lock);
        m_woken = false;
        adding.swap(m_toAdd);
        removing.swap(m_toRemove);
        removals = m_removalsAsked;
        stop = m_stop;
    }
    for (CURL *easy : removing) {
        curl_multi_remove_handle(m_multi, easy);
        m_gate.ended(easy);
        // Failed as it was unpaused, and not yet handed over: it never reports.
        const auto isThis = [easy](const Ended &each) { return each.easy == easy; };
        m_failed.erase(std::remove_if(m_failed.begin(), m_failed.end(), isThis), m_failed.end());
    }
    // Each sets libcurl's timer to run out at once.
    for (CURL *easy : adding)
        curl_multi_add_handle(m_multi, easy);
    if (!removing.empty()) {
        {
            const std::lock_guard lock(m_lock);
            m_removalsDone = removals;
        }
        m_removed.notify_all();
    }
    return !stop;
}

void CurlMulti::collectEnded()
{
    std::vector<Ended> endedHere;
    endedHere.swap(m_failed);
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL *easy = message->easy_handle;
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(m_multi, easy);
        m_gate.ended(easy);
        endedHere.push_back({easy, result});
    }
    if (endedHere.empty())
        return;
    bool queue = false;
    {
        const std::lock_guard lock(m_lock);
        m_ended.insert(m_ended.end(), endedHere.begin(), endedHere.end());
        queue = !m_deliveryQueued;
        m_deliveryQueued = true;
    }
    if (queue)
        QMetaObject::invokeMethod(this, [this] { deliverEnded(); }, Qt::QueuedConnection);
}

void CurlMulti::deliverEnded()
{
    if (!m_delivering.empty()) {
        // A nested event loop inside a done: the outer delivery comes back
        // for what has ended since.
        m_deliverAgain = true;
        return;
    }
    {
        const std::lock_guard lock(m_lock);
        m_delivering.swap(m_ended);
        m_deliveryQueued = false;
    }
    for (std::size_t i = 0; i < m_delivering.size(); ++i) {
        const Ended each = m_delivering[i];
        // Removed by the owner since it ended (see remove()).
        const auto found = each.easy ? m_transfers.find(each.easy) : m_transfers.end();
        if (found == m_transfers.end())
            continue;
        Done done = std::move(found->second);
        m_transfers.erase(found);
        done(each.result);
    }
    m_delivering.clear();
    if (m_deliverAgain) {
        m_deliverAgain = false;
        QMetaObject::invokeMethod(this, [this] { deliverEnded(); }, Qt::QueuedConnection);
    }
}
