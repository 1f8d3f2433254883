#pragma once

#include <QByteArray>

// What the window asks of its HTTP component. A request call returns only when
// the whole exchange is over (redirects followed, connection closed) and keeps
// the application's events flowing while it waits, so other handlers run nested
// inside it. Results go to the header and body files; failures are thrown as
// exceptions derived from std::exception whose what() is the user's message
// (UTF-8).
class HttpComponent
{
public:
    virtual ~HttpComponent() = default;

    virtual void head(const QByteArray &url) = 0;
    virtual void get(const QByteArray &url) = 0;
    virtual void options(const QByteArray &url) = 0;

    // Marks the request in progress as cancelled; it then fails at its next
    // wait. Never throws, in any state: callers rely on it to stop a request
    // before they disconnect.
    virtual void abort() noexcept = 0;

    // Closes the connection, if any, and prepares a fresh one. Throws only when
    // the operating system refuses to close the socket.
    virtual void disconnect() = 0;
};
