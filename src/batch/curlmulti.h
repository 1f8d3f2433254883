#pragma once

#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

// libcurl's multi interface driven by Qt's event loop: libcurl says which
// sockets it waits on and for how long, a QSocketNotifier pair per socket and
// one single-shot QTimer tell it when to go on, and every transfer that ends
// is handed back to whoever added it. libcurl owns the connections: it keeps
// them open for reuse, multiplexes HTTP/2 streams over one, and races IPv6
// against IPv4.
class CurlMulti : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(CURLcode result)>;

    explicit CurlMulti(QObject *parent = nullptr);
    ~CurlMulti() override;
    CurlMulti(const CurlMulti &) = delete;
    CurlMulti &operator=(const CurlMulti &) = delete;

    // Starts a transfer on a prepared easy handle; done is called once, from
    // the event loop, when it has ended. The handle stays the caller's.
    void add(CURL *easy, Done done);
    // Stops a transfer that has not ended; done is not called.
    void remove(CURL *easy);

    int running() const { return int(m_transfers.size()); }

private:
    struct Watch;

    static int socketCallback(CURL *easy, curl_socket_t socket, int what, void *self, void *watch);
    static int timerCallback(CURLM *multi, long timeoutMs, void *self);
    void setTimer(long timeoutMs);
    void watchSocket(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void collectDone();

    CURLM *m_multi = nullptr;
    QTimer m_timer;
    std::unordered_map<CURL *, Done> m_transfers;
    std::vector<std::unique_ptr<Watch>> m_watches; // by socket number
    bool m_collecting = false;
    bool m_acting = false;  // inside act()
    bool m_kickNow = false; // libcurl asked to be called again at once
};
