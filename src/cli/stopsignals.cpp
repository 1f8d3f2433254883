#include "cli/stopsignals.h"

#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int StopSignalNumbers[] = {SIGINT, SIGTERM};

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t signalled = 0;

// Only what is safe in a handler: a flag, a write, _exit.
void onStopSignal(int number)
{
    if (signalled)
        _exit(128 + number);
    signalled = 1;
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

struct sigaction before[std::size(StopSignalNumbers)];

void installHandlers()
{
    struct sigaction action = {};
    action.sa_handler = &onStopSignal;
    // Neither handler runs inside the other: the flag is read and set alone.
    sigemptyset(&action.sa_mask);
    for (const int number : StopSignalNumbers)
        sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(StopSignalNumbers); ++i) {
        sigaction(StopSignalNumbers[i], nullptr, &before[i]);
        // A signal ignored from the start stays so (a job a shell started
        // in the background with &, nohup).
        if (before[i].sa_handler != SIG_IGN)
            sigaction(StopSignalNumbers[i], &action, nullptr);
    }
}

void restoreHandlers()
{
    for (std::size_t i = 0; i < std::size(StopSignalNumbers); ++i)
        sigaction(StopSignalNumbers[i], &before[i], nullptr);
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(signalPipe[0] < 0);
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalled = 0;
    m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignals::readSignal);
    installHandlers();
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    restoreHandlers();
    m_notifier.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void StopSignals::readSignal()
{
    char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) {
        if (m_signal != 0)
            continue; // a second signal ends the process in its handler
        m_signal = byte;
        emit stopAsked(m_signal);
    }
}
