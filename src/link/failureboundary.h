#pragma once

#include <QObject>

#include <exception>
#include <utility>

class ModalServices;

// Failures are exceptions, and they stop where Qt hands control to the
// program: a connected signal, an event override, an event filter. Qt's own
// frames are built without exception cleanups, and Qt calls an exception
// that unwinds through them undefined, so every handler runs in
// runGuarded(), which ends a failure in the error box.

// The one function that shows the error box for a failure a handler let
// through: the message (what() of a std::exception, read as UTF-8; "Unknown
// failure" for anything else) with the error box's full-stop rule, through
// `services`. Without services nothing is shown.
void showFailure(ModalServices *services, std::exception_ptr failure) noexcept;

// Runs `work`; a failure it lets through goes to showFailure() and no
// further. Returns whether `work` ran to its end.
template <typename Work>
bool runGuarded(ModalServices *services, Work &&work) noexcept
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        showFailure(services, std::current_exception());
        return false;
    }
}

// connect() for a handler: each time `signal` is emitted, `handler` runs in
// runGuarded() (the signal's arguments are not passed on). The connection
// ends with `context`.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, const QObject *context,
                                       ModalServices *services, Handler handler)
{
    return QObject::connect(sender, signal, context,
                            [services, handler = std::move(handler)] { runGuarded(services, handler); });
}
