#include "curlmulti.h"

#include <QSocketNotifier>

#include <mutex>

// The notifiers of one socket libcurl waits on. They stay while the run
// lasts, disabled when libcurl no longer waits on the socket: libcurl stops
// waiting on a connection each time a transfer on it ends, and waits on it
// again when the next one starts, and a socket number closed and given out
// again is watched by the same pair.
struct CurlMulti::Watch
{
    QSocketNotifier read;
    QSocketNotifier write;

    explicit Watch(curl_socket_t socket)
        : read(socket, QSocketNotifier::Read)
        , write(socket, QSocketNotifier::Write)
    {
        read.setEnabled(false);
        write.setEnabled(false);
    }
};

namespace {

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlMulti::CurlMulti(QObject *parent)
    : QObject(parent)
{
    initialiseCurlOnce();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti()
{
    for (const auto &[easy, done] : m_transfers)
        curl_multi_remove_handle(m_multi, easy);
    m_transfers.clear();
    curl_multi_cleanup(m_multi);
    m_watches.clear();
}

void CurlMulti::add(CURL *easy, Done done)
{
    m_transfers[easy] = std::move(done);
    curl_multi_add_handle(m_multi, easy);
}

void CurlMulti::remove(CURL *easy)
{
    if (m_transfers.erase(easy) > 0)
        curl_multi_remove_handle(m_multi, easy);
}

int CurlMulti::socketCallback(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    static_cast<CurlMulti *>(self)->watchSocket(socket, what);
    return 0;
}

int CurlMulti::timerCallback(CURLM *, long timeoutMs, void *self)
{
    static_cast<CurlMulti *>(self)->setTimer(timeoutMs);
    return 0;
}

void CurlMulti::setTimer(long timeoutMs)
{
    if (timeoutMs < 0) {
        m_timer.stop();
    } else if (timeoutMs == 0 && m_acting) {
        // Work that can go on now (transfers just added as others ended):
        // act() goes on with it before the loop waits again.
        m_timer.stop();
        m_kickNow = true;
    } else {
        m_timer.start(int(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
    }
}

void CurlMulti::watchSocket(curl_socket_t socket, int what)
{
    if (socket < 0)
        return;
    const std::size_t slot = std::size_t(socket);
    if (what == CURL_POLL_REMOVE) {
        if (slot < m_watches.size() && m_watches[slot]) {
            m_watches[slot]->read.setEnabled(false);
            m_watches[slot]->write.setEnabled(false);
        }
        return;
    }
    if (slot >= m_watches.size())
        m_watches.resize(slot + 1);
    std::unique_ptr<Watch> &watch = m_watches[slot];
    if (!watch) {
        watch = std::make_unique<Watch>(socket);
        connect(&watch->read, &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_IN); });
        connect(&watch->write, &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_OUT); });
    }
    watch->read.setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watch->write.setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    if (m_acting)
        return; // a nested loop: the outer act() goes on
    m_acting = true;
    // Bounded, so that the event loop always gets its turn.
    for (int round = 0; round < 64; ++round) {
        m_kickNow = false;
        int running = 0;
        curl_multi_socket_action(m_multi, socket, events, &running);
        collectDone();
        if (!m_kickNow)
            break;
        socket = CURL_SOCKET_TIMEOUT;
        events = 0;
    }
    m_acting = false;
    if (m_kickNow) {
        m_kickNow = false;
        m_timer.start(0);
    }
}

void CurlMulti::collectDone()
{
    // A transfer's end may start others, which may end at once: one loop
    // reads them all.
    if (m_collecting)
        return;
    m_collecting = true;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL *easy = message->easy_handle;
        const CURLcode result = message->data.result;
        const auto found = m_transfers.find(easy);
        if (found == m_transfers.end())
            continue;
        Done done = std::move(found->second);
        m_transfers.erase(found);
        curl_multi_remove_handle(m_multi, easy);
        done(result);
    }
    m_collecting = false;
}
