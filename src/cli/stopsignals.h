#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

// SIGINT and SIGTERM taken the way Qt takes a Unix signal: the handler only
// writes the signal's number to a pipe, whose other end a QSocketNotifier
// reads on the event loop, and stopAsked() comes there. The first signal
// asks the run to stop; a second one (of either) ends the process at once,
// from the handler, with 128 + its number, the status a shell gives a
// process that signal ended: whoever presses Ctrl-C twice does not wait.
// One at a time in a process; the handlers stay until it is destroyed.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // Whether the handlers are in place; else the signals end the process
    // as they would have.
    bool isValid() const { return m_notifier != nullptr; }
    // The first signal that came (SIGINT, SIGTERM), 0 before any.
    int signalNumber() const { return m_signal; }

signals:
    void stopAsked(int signalNumber);

private:
    void readSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_signal = 0;
};
