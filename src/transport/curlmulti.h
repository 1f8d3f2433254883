#pragma once

#include "transport/bytegate.h"

#include <QObject>

#include <curl/curl.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

// libcurl's multi interface on a thread of its own. The owner's thread adds
// prepared easy handles; the transport thread waits in one poll() on the
// sockets libcurl names through its socket callback, for as long as its
// next timer allows, tells libcurl of each socket that is ready (which moves
// the bytes and calls the handles' header and body callbacks there), and
// hands the transfers that ended back to the owner's thread in batches,
// where each one's done is called. So the owner's thread spends nothing on
// sockets, timers or protocol work, and a batch of answers costs it one
// wake-up. libcurl owns the connections: it keeps them open for reuse,
// multiplexes HTTP/2 streams over one, and races IPv6 against IPv4.
//
// While a transfer runs, its easy handle and whatever its callbacks write to
// belong to the transport thread; they are the owner's again when done is
// called or remove() returns.
//
// The bodies the transfers keep share one ByteBudget: the write callbacks
// ask gate() whether they may keep what arrived, and pause their transfer
// when not. The transport thread unpauses them when bytes are released
// (from any thread, which wakes it as a new transfer does) or a transfer
// ends.
class CurlMulti : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(CURLcode result)>;

    // Without a budget, one of ByteBudget::DefaultLimit of its own.
    explicit CurlMulti(std::shared_ptr<ByteBudget> budget = {}, QObject *parent = nullptr);
    ~CurlMulti() override;
    CurlMulti(const CurlMulti &) = delete;
    CurlMulti &operator=(const CurlMulti &) = delete;

    // Starts a transfer on a prepared easy handle; done is called once, on
    // the owner's thread from its event loop, when it has ended. The handle
    // stays the caller's.
    void add(CURL *easy, Done done);
    // Stops a transfer that has not ended, and returns once the transport
    // thread has let go of it; done is not called.
    void remove(CURL *easy);

    int running() const { return int(m_transfers.size()); }

    // The transport thread's, for the write callbacks of the transfers.
    ByteGate &gate() { return m_gate; }
    const std::shared_ptr<ByteBudget> &budget() const { return m_gate.budget(); }

    // Ends the transport thread, and with it every transfer under way (none
    // reports); nothing may be added after. The destructor does it too, but
    // whoever shares data with the transfers (a share handle) lets go of it
    // only after this.
    void stop();

private:
    struct Ended
    {
        CURL *easy;
        CURLcode result;
    };

    static int socketCallback(CURL *easy, curl_socket_t socket, int what, void *self, void *watch);

    // On the transport thread.
    void run();
    // The handles the owner added or removed; false once it is to stop.
    bool takeRequests();
    // How long poll() may wait: until libcurl's next timer runs out.
    int waitMs() const;
    void act(curl_socket_t socket, int events);
    // Unpauses the transfers the budget has room for again.
    void resumePaused();
    void collectEnded();

    // On the owner's thread.
    void wake();
    // Calls done for each transfer that ended.
    void deliverEnded();

    CURLM *m_multi = nullptr;
    int m_wakeFd = -1; // an eventfd: the owner has asked for something

    // The transport thread's: the sockets libcurl waits on, with what it
    // waits for (CURL_POLL_IN, _OUT, _INOUT); the budget's gate; transfers
    // that failed as they were unpaused, to hand over with those that ended.
    std::unordered_map<curl_socket_t, int> m_sockets;
    ByteGate m_gate;
    std::vector<Ended> m_failed;

    // The owner's.
    std::unordered_map<CURL *, Done> m_transfers;
    std::vector<Ended> m_delivering; // the batch whose dones are being called
    bool m_deliverAgain = false;     // a nested loop asked for a delivery meanwhile

    // Between the two threads, under m_lock.
    std::mutex m_lock;
    std::condition_variable m_removed;
    std::vector<CURL *> m_toAdd;
    std::vector<CURL *> m_toRemove;
    std::vector<Ended> m_ended;
    quint64 m_removalsAsked = 0;
    quint64 m_removalsDone = 0;
    bool m_woken = false;          // the transport thread will look at the requests
    bool m_deliveryQueued = false; // the owner's thread will look at m_ended
    bool m_stop = false;

    std::thread m_thread; // last: it starts once the rest is ready
};
