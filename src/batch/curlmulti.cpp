#include "curlmulti.h"

#include <QSocketNotifier>

#include <mutex>

// The notifiers of one socket libcurl waits on.
struct CurlMulti::Watch
{
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;

    ~Watch()
    {
        // libcurl may drop a socket while one of its notifiers is sending
        // activated(): those go once the event loop is back.
        for (auto *notifier : {read.release(), write.release()}) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->disconnect();
                notifier->deleteLater();
            }
        }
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

int CurlMulti::socketCallback(CURL *, curl_socket_t socket, int what, void *self, void *watch)
{
    static_cast<CurlMulti *>(self)->watchSocket(socket, what, static_cast<Watch *>(watch));
    return 0;
}

int CurlMulti::timerCallback(CURLM *, long timeoutMs, void *self)
{
    auto *multi = static_cast<CurlMulti *>(self);
    if (timeoutMs < 0) {
        multi->m_timer.stop();
    } else if (timeoutMs == 0 && multi->m_acting) {
        // Work that can go on now (transfers just added as others ended):
        // act() goes on with it before the loop waits again.
        multi->m_timer.stop();
        multi->m_kickNow = true;
    } else {
        multi->m_timer.start(int(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
    }
    return 0;
}

void CurlMulti::watchSocket(curl_socket_t socket, int what, Watch *watch)
{
    if (what == CURL_POLL_REMOVE) {
        m_watches.erase(socket);
        return;
    }
    // The socket itself is the key: a number libcurl closed and the system
    // gave out again is a new socket to watch.
    const auto known = m_watches.find(socket);
    watch = known == m_watches.end() ? nullptr : known->second.get();
    if (!watch) {
        auto made = std::make_unique<Watch>();
        watch = made.get();
        made->read = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        made->write = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
        connect(made->read.get(), &QSocketNotifier::activated, this,
                [this, socket] { act(socket, CURL_CSELECT_IN); });
        connect(made->write.get(), &QSocketNotifier::activated, this,
                [this, socket] { act(socket, CURL_CSELECT_OUT); });
        m_watches[socket] = std::move(made);
        curl_multi_assign(m_multi, socket, watch);
    }
    watch->read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watch->write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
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
