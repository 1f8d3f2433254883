#pragma once

#include <QObject>
#include <QTimer>

#include <cstdio>

class CheckRun;

// A one-line progress bar on standard error, redrawn ten times a second while
// a run goes on. Meant for a terminal only: the caller decides.
class ProgressBar : public QObject
{
    Q_OBJECT

public:
    ProgressBar(const CheckRun *run, std::FILE *terminal, QObject *parent = nullptr);

    // Removes the bar from the line, so that other output starts on a clean
    // one; the next tick draws it again.
    void clear();
    void stop();

private:
    void draw();

    const CheckRun *m_run;
    std::FILE *m_terminal;
    QTimer m_timer;
    bool m_drawn = false;
};
